#include "platform/kernel/DirectoryDates.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/drives/DosTime.h"
#include "platform/drives/DriveMap.h"
#include "platform/drives/ErrnoToDos.h"
#include "platform/kernel/DosKernel.h"

namespace platform::kernel {

int SetDirectoryDateTime(const std::string& path, std::uint16_t date, std::uint16_t time) {
  std::time_t when = 0;
  if (!FromDosDateTime(date, time, when)) return kInvalidFunction;
  std::uint8_t attributes = 0;
  if (const int error = GetAttributes(path, attributes)) return error;
  if (!(attributes & kAttrDirectory)) return kPathNotFound;
  const int drive = path.size() >= 2 && path[1] == ':' ? (path[0] & ~0x20) - 'A' : GetCurrentDrive();
  if (DriveAt(drive).readOnly) return kWriteProtected;
  std::string hostPath;
  if (const int error = ToHostPath(path, hostPath)) return error;
  const int fd = open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno, true);
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = when;
  times[1].tv_nsec = 0;
  const int result = futimens(fd, times) == 0 ? kOk : DosErrorFromErrno(errno);
  close(fd);
  return result;
}

}  // namespace platform::kernel
