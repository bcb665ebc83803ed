#include "TreeScan.h"

#include <algorithm>
#include <cstdint>

namespace brisanot {

namespace {

// One directory on the current path: its subdirectories in name order, the next one to
// visit, and a fingerprint of the names, so that a directory whose subdirectories differ
// from an ancestor's is never asked to be compared with it.
struct Level {
  std::string path;  // with drive; no trailing backslash but at the root ("C:")
  std::vector<std::string> names;
  std::size_t next = 0;
  std::uint64_t fingerprint = 0;
};

std::uint64_t Fingerprint(const std::vector<std::string>& names) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a over the names and their ends
  for (const std::string& name : names) {
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    hash = (hash ^ 0xFFu) * 1099511628211ull;
  }
  return hash ^ names.size();
}

std::string Listed(const std::string& path) { return path.size() == 2 ? path + "\\" : path; }

bool ReadLevel(DirectorySource& source, Level& level) {
  if (!source.Subdirectories(Listed(level.path), level.names)) return false;
  // The kernel's table order is byte order of the host names, most often that of the
  // 8.3 names too: then checking is enough.
  if (!std::is_sorted(level.names.begin(), level.names.end())) std::sort(level.names.begin(), level.names.end());
  level.fingerprint = Fingerprint(level.names);
  return true;
}

// Whether the directory just read is one of the directories above it.
bool IsAncestor(DirectorySource& source, const std::vector<Level>& path, const Level& level) {
  if (level.names.empty()) return false;  // every ancestor has at least the way down
  for (const Level& above : path) {
    if (above.fingerprint == level.fingerprint && above.names == level.names &&
        source.SameDirectory(Listed(above.path), level.path))
      return true;
  }
  return false;
}

}  // namespace

ScanOutcome ScanTree(DirectorySource& source, char drive, ScanStart& start, LineSink& sink) {
  std::vector<Level> path(1);
  path.front().path = std::string{drive, ':'};
  if (!ReadLevel(source, path.front())) return ScanOutcome::kRootUnreadable;
  if (!start.RootRead()) return ScanOutcome::kWriteFailed;

  while (!path.empty()) {
    Level& top = path.back();
    if (top.next == top.names.size()) {
      path.pop_back();
      continue;
    }
    Level child;
    child.path = top.path + "\\" + top.names[top.next++];
    if (!sink.WriteLine(child.path)) return ScanOutcome::kWriteFailed;
    // A directory that cannot be read is listed with nothing below it.
    if (!ReadLevel(source, child) || IsAncestor(source, path, child)) continue;
    path.push_back(std::move(child));
  }
  return ScanOutcome::kDone;
}

}  // namespace brisanot
