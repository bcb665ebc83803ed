#pragma once
// The 8.3 tables of a host-directory drive, one per host directory, kept while the drive's
// medium lives so that aliases stay what they were.

#include <map>
#include <string>

#include "platform/drives/ShortNames.h"

namespace platform::drives {

class ViewCache {
 public:
  // The table of directory rel (not built until its directory is first read).
  DirectoryView& View(const std::string& rel) { return views_[rel]; }
  // Forgets the table of rel and of every directory beneath it.
  void Forget(const std::string& rel);
  // A directory renamed from one host path to another: its tables move with it.
  void Move(const std::string& from, const std::string& to);

 private:
  std::map<std::string, DirectoryView> views_;
};

}  // namespace platform::drives
