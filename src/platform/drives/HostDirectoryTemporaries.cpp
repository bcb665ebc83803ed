// Temporaries in flight on a host-directory drive: marked in use while this program writes
// them, so that another program's sweep of temporaries a stop left leaves them alone.

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/drives/FileInUse.h"
#include "platform/drives/HostDirectoryMedium.h"
#include "platform/drives/HostDirectoryPlace.h"
#include "platform/drives/SafePath.h"

namespace platform::drives {

int HostDirectoryMedium::CreateTemporary(const DosPath& path, std::uint8_t attributes,
                                         std::unique_ptr<OpenedFile>& file) {
  return CreateFile(path, attributes, file, true);
}

// Marks the file just made at place (open as fd) in use, through one more descriptor of
// its open kept until it is renamed or deleted. A sweep that took the mark first may have
// deleted it in between (a new file has one name, or none left): then the create fails as
// one refused.
int HostDirectoryMedium::MarkTemporary(const Place& place, int fd) {
  const InUseMark mark = MarkInUse(fd);
  if (mark == InUseMark::kHeldElsewhere) return kAccessDenied;
  if (mark == InUseMark::kNotKept) return kOk;  // a file system without locks: as before
  struct stat mine;
  if (fstat(fd, &mine) != 0 || mine.st_nlink == 0) return kAccessDenied;
  HostFd held(fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (held.get() < 0) return kOk;  // no descriptor to spare: unmarked, as before
  temporaries_[place.Rel()] = std::move(held);
  return kOk;
}

// A temporary of this program's own is let go of and deleted; another's is deleted only
// under its mark, taken here without waiting, so that one in flight stays.
int HostDirectoryMedium::DeleteTemporary(const DosPath& path) {
  Place place;
  if (const int error = Resolve(path, place)) return error;
  if (temporaries_.count(place.Rel()) != 0) {
    ReleaseTemporary(place.Rel());
    return Delete(path);
  }
  HostFd fd(OpenBeneath(rootFd_, place.Rel(), O_RDWR | O_NONBLOCK | O_NOCTTY));
  if (fd.get() >= 0 && MarkInUse(fd.get()) == InUseMark::kHeldElsewhere) return kAccessDenied;
  return Delete(path);  // under the mark while fd stays open
}

}  // namespace platform::drives
