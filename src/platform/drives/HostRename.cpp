#include "platform/drives/HostRename.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform::drives {

namespace {

int LibraryRenameat2(int oldDirFd, const char* oldName, int newDirFd, const char* newName, unsigned flags) {
  return renameat2(oldDirFd, oldName, newDirFd, newName, flags);
}

std::atomic<Renameat2Call> gRenameat2{LibraryRenameat2};

// What linkat answers on a file system that keeps no second name for a file.
bool NoHardLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == EMLINK; }

// A file given its new name by a link, then its old one unlinked; -1 where it cannot be
// linked there.
int RenameByLink(int oldDirFd, const char* oldName, int newDirFd, const char* newName) {
  if (linkat(oldDirFd, oldName, newDirFd, newName, 0) != 0) return NoHardLinks(errno) ? -1 : errno;
  if (unlinkat(oldDirFd, oldName, 0) == 0) return 0;
  const int error = errno;
  unlinkat(newDirFd, newName, 0);
  return error;
}

}  // namespace

int RenameNoReplace(int oldDirFd, const char* oldName, int newDirFd, const char* newName) {
  if (gRenameat2.load(std::memory_order_relaxed)(oldDirFd, oldName, newDirFd, newName, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  struct stat moving;
  if (fstatat(oldDirFd, oldName, &moving, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISDIR(moving.st_mode)) {
    if (const int done = RenameByLink(oldDirFd, oldName, newDirFd, newName); done >= 0) return done;
  }
  struct stat existing;
  if (fstatat(newDirFd, newName, &existing, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return renameat(oldDirFd, oldName, newDirFd, newName) == 0 ? 0 : errno;
}

void SetRenameat2CallForTests(Renameat2Call call) {
  gRenameat2.store(call ? call : LibraryRenameat2, std::memory_order_relaxed);
}

}  // namespace platform::drives
