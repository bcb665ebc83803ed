// DOS paths on arbitrary text, resolved on a scratch drive with a few folders and a link
// back up: a path that resolves gives a host path beneath the drive's folder, without "."
// or ".." parts; a typed name that normalizes is valid 8.3.

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/drives/DriveMap.h"
#include "platform/drives/ShortNames.h"
#include "platform/kernel/DosKernel.h"

namespace {

// remove() takes a directory only when it is empty, so the walk must deliver contents before their
// folder (FTW_DEPTH); with FTW_PHYS it reports links themselves, so the one to / is not followed.
int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }

// Built on the first call and then kept, so later inputs resolve against the same folders and
// drive mapping.
std::string& Root() {
  static std::string root = [] {
    char folder[] = "/tmp/dosutil-fuzz-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    const std::string base = folder;
    mkdir((base + "/SUB").c_str(), 0755);
    mkdir((base + "/SUB/DEEP").c_str(), 0755);
    mkdir((base + "/long folder name").c_str(), 0755);
    symlink("..", (base + "/SUB/up").c_str());
    symlink("/", (base + "/out").c_str());
    platform::drives::ConfigureDrives({{2, base, false, ""}});
    std::atexit([] { nftw(Root().c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); });
    return base;
  }();
  return root;
}

bool HasDotPart(const std::string& path) {
  std::size_t start = 0;
  // With <= the part after a trailing slash is examined too. "/SUB/.." splits into "", "SUB" and
  // ".."; whole parts are compared, so "A..B" does not count.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part = std::string_view(path).substr(start, end - start);
    if (part == "." || part == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& root = Root();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string host;
  bool exists = false;
  if (platform::kernel::ResolveHostPath(text, host, exists) == platform::kernel::kOk) {
    // The prefix alone would accept a sibling folder whose name merely begins with the root's, so
    // a slash must follow it unless the path is the root itself.
    if (host.compare(0, root.size(), root) != 0 || (host.size() > root.size() && host[root.size()] != '/')) std::abort();
    if (HasDotPart(host.substr(root.size()))) std::abort();
  }
  std::string normalized;
  if (platform::drives::NormalizeDosName(text, normalized)) {
    std::string again;
    // Normalizing must be idempotent: a result refused or altered the second time aborts.
    if (!platform::drives::NormalizeDosName(normalized, again) || again != normalized) std::abort();
  }
  return 0;
}
