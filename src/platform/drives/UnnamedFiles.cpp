/*
 * Makes a file with no name through a replaceable open call, then links it under its name, by
 * descriptor first and through /proc when that is refused.
 */
#include "platform/drives/UnnamedFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace platform::drives {

namespace {

int LibraryOpenat(int dirFd, const char* path, int flags, unsigned mode) {
  return openat(dirFd, path, flags, static_cast<mode_t>(mode));
}

// Relaxed order is enough, as the pointer guards no other data.
std::atomic<UnnamedOpenCall> gOpen{LibraryOpenat};

}  // namespace

int OpenUnnamed(int dirFd, unsigned mode) {
  const int fd = gOpen.load(std::memory_order_relaxed)(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  return fd >= 0 ? fd : -errno;
}

int NameUnnamed(int fd, int dirFd, const char* name) {
  if (linkat(fd, "", dirFd, name, AT_EMPTY_PATH) == 0) return 0;
  // Only these two errors lead to the second way; EEXIST goes straight back.
  if (errno != ENOENT && errno != EPERM) return errno;
  const std::string byPath = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, byPath.c_str(), dirFd, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

void SetUnnamedOpenCallForTests(UnnamedOpenCall call) {
  gOpen.store(call ? call : LibraryOpenat, std::memory_order_relaxed);
}

}  // namespace platform::drives
