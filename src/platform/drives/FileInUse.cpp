/*
 * Takes and drops byte-range locks that belong to one open of a file, without waiting, and sorts
 * failures into held by another or not kept at all.
 */
#include "platform/drives/FileInUse.h"

#include <fcntl.h>

#include <cerrno>

namespace platform::drives {

namespace {

bool LockBytes(int fd, short type, std::uint64_t start, std::uint64_t length) {
  // Zeroed because open-file-description locks require l_pid to be 0.
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(start);
  lock.l_len = static_cast<off_t>(length);  // 0: to the end, however long the file grows
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

InUseMark Mark(int fd, short type, std::uint64_t start, std::uint64_t length) {
  if (LockBytes(fd, type, start, length)) return InUseMark::kTaken;
  // errno must be read before any other call; these two values mean a conflicting lock.
  return errno == EAGAIN || errno == EACCES ? InUseMark::kHeldElsewhere : InUseMark::kNotKept;
}

}  // namespace

InUseMark MarkBytesInUse(int fd, std::uint64_t start, std::uint64_t length) {
  return Mark(fd, F_WRLCK, start, length);
}

InUseMark MarkBytesShared(int fd, std::uint64_t start, std::uint64_t length) {
  return Mark(fd, F_RDLCK, start, length);
}

// Length 0 from start 0 covers the whole file.
InUseMark MarkInUse(int fd) { return MarkBytesInUse(fd, 0, 0); }

void ReleaseMark(int fd, std::uint64_t start, std::uint64_t length) { LockBytes(fd, F_UNLCK, start, length); }

}  // namespace platform::drives
