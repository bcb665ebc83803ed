#pragma once
// What the parts of HostDirectoryMedium share: where a DOS path leads beneath the drive's
// directory, and the clock and stamps of the 8.3 view's freshness.

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/drives/HostDirectoryMedium.h"
#include "platform/drives/HostFd.h"
#include "platform/drives/SafePath.h"
#include "platform/drives/ShortNames.h"

namespace platform::drives {

struct HostDirectoryMedium::Place {
  std::string dirRel;    // host path of the directory that holds the last name
  std::string leafHost;  // the last name's host name: the entry's, or the name in capitals
  bool root = true;
  bool exists = true;
  std::string Rel() const { return root ? dirRel : JoinHost(dirRel, leafHost); }
};

struct HostDirectoryMedium::ReadOpen {
  DosPath path;
  HostFd fd;
  struct ::stat status;
};

struct HostDirectoryMedium::SeenEntry {
  std::string dirRel;
  std::string host;
  struct ::stat status;
};

// The host clock, in nanoseconds.
std::int64_t NowNanoseconds();
DirectoryStamp StampOfStat(const struct ::stat& info);

}  // namespace platform::drives
