#include "platform/drives/FileInUse.h"

#include <fcntl.h>

#include <cerrno>

namespace platform::drives {

InUseMark MarkInUse(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // the whole file, however long it grows
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return InUseMark::kTaken;
  return errno == EAGAIN || errno == EACCES ? InUseMark::kHeldElsewhere : InUseMark::kNotKept;
}

}  // namespace platform::drives
