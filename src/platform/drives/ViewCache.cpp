/*
 * Drops or rekeys cached tables by path; in the sorted map, paths with a common prefix lie
 * together, so Forget and Move scan only that run.
 */
#include "platform/drives/ViewCache.h"

#include <utility>
#include <vector>

namespace platform::drives {

namespace {

bool HasPrefix(const std::string& path, const std::string& rel) { return path.compare(0, rel.size(), rel) == 0; }

bool Beneath(std::string_view path, std::string_view rel) {
  if (rel.empty()) return true;
  return path == rel || (path.size() > rel.size() && path.compare(0, rel.size(), rel) == 0 && path[rel.size()] == '/');
}

}  // namespace

void ViewCache::KeepOnlyPathTo(std::string_view rel) {
  // The arguments are swapped here: a key stays when rel lies beneath it.
  for (auto it = views_.begin(); it != views_.end();) it = Beneath(rel, it->first) ? std::next(it) : views_.erase(it);
}

void ViewCache::Forget(const std::string& rel) {
  // "A-B" sorts between "A" and "A/B", so a sibling is skipped rather than ending the scan.
  for (auto it = views_.lower_bound(rel); it != views_.end() && HasPrefix(it->first, rel);)
    it = Beneath(it->first, rel) ? views_.erase(it) : std::next(it);
}

void ViewCache::Move(const std::string& from, const std::string& to) {
  std::vector<std::pair<std::string, DirectoryView>> moved;
  for (auto it = views_.lower_bound(from); it != views_.end() && HasPrefix(it->first, from);) {
    if (!Beneath(it->first, from)) {
      ++it;
      continue;
    }
    moved.emplace_back(to + it->first.substr(from.size()), std::move(it->second));
    it = views_.erase(it);
  }
  // Old tables at the target go before the moved ones take their keys.
  Forget(to);
  for (auto& [rel, view] : moved) views_[rel] = std::move(view);
}

}  // namespace platform::drives
