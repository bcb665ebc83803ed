#include "platform/drives/ViewCache.h"

#include <map>
#include <utility>
#include <vector>

namespace platform::kernel {

namespace {

using Key = std::pair<int, std::string>;

std::map<Key, DirectoryView>& Views() {
  static std::map<Key, DirectoryView> views;
  return views;
}

bool HasPrefix(const std::string& path, const std::string& rel) { return path.compare(0, rel.size(), rel) == 0; }

bool Beneath(const std::string& path, const std::string& rel) {
  if (rel.empty()) return true;
  return path == rel || (path.size() > rel.size() && path.compare(0, rel.size(), rel) == 0 && path[rel.size()] == '/');
}

}  // namespace

DirectoryView& CachedView(int drive, const std::string& rel) { return Views()[{drive, rel}]; }

void ForgetViews(int drive, const std::string& rel) {
  auto& views = Views();
  for (auto it = views.lower_bound({drive, rel});
       it != views.end() && it->first.first == drive && HasPrefix(it->first.second, rel);) {
    it = Beneath(it->first.second, rel) ? views.erase(it) : std::next(it);
  }
}

void MoveViews(int drive, const std::string& from, const std::string& to) {
  auto& views = Views();
  std::vector<std::pair<std::string, DirectoryView>> moved;
  for (auto it = views.lower_bound({drive, from});
       it != views.end() && it->first.first == drive && HasPrefix(it->first.second, from);) {
    if (!Beneath(it->first.second, from)) {
      ++it;
      continue;
    }
    moved.emplace_back(to + it->first.second.substr(from.size()), std::move(it->second));
    it = views.erase(it);
  }
  ForgetViews(drive, to);
  for (auto& [rel, view] : moved) views[{drive, rel}] = std::move(view);
}

void ForgetAllViews() { Views().clear(); }

}  // namespace platform::kernel
