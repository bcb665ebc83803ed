#pragma once
// The 8.3 tables of a host-directory drive, one per host directory, kept while the drive's
// medium lives so that aliases stay what they were.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/drives/ShortNames.h"

namespace platform::drives {

class ViewCache {
 public:
  // The table of directory rel (not built until its directory is first read).
  DirectoryView& View(const std::string& rel) { return views_[rel]; }
  // The table of rel when there is one, built or not; null otherwise.
  const DirectoryView* Find(std::string_view rel) const {
    const auto it = views_.find(rel);
    return it == views_.end() ? nullptr : &it->second;
  }
  // Forgets the table of rel and of every directory beneath it.
  void Forget(const std::string& rel);
  // A directory renamed from one host path to another: its tables move with it.
  void Move(const std::string& from, const std::string& to);
  // Forgets every table but those of rel and of the directories above it.
  void KeepOnlyPathTo(std::string_view rel);

 private:
  std::map<std::string, DirectoryView, std::less<>> views_;
};

}  // namespace platform::drives
