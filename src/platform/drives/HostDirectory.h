#pragma once
// What the 8.3 view shows of a host directory, and how one entry looks to DOS.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/drives/DriveMedium.h"

struct stat;

namespace platform::drives {

// The host names the view shows, from one read of the directory rel beneath rootFd:
// files and directories, and symlinks to either that stay beneath the root. Links that
// leave, dangle or loop, FIFOs, sockets and devices are left out. Empty on failure, with
// error set to the host errno.
std::vector<std::string> ReadShownNames(int rootFd, const std::string& rel, int& error);

// The same read, telling directories (and links to them) from files.
struct ShownEntry {
  std::string name;
  bool directory = false;
};
std::vector<ShownEntry> ReadShownEntries(int rootFd, const std::string& rel, int& error);
// The same read from fd, the directory rel opened for reading (O_RDONLY | O_DIRECTORY),
// which the read takes over and closes.
std::vector<ShownEntry> ReadShownEntriesOf(int rootFd, const std::string& rel, int fd, int& error);

// Looks at the entry name of the directory dirRel (open as dirFd, beneath rootFd), or at
// that directory itself when name is empty; false when the view does not show it.
// drivePath: the drive's host directory, for the extended attributes.
// storedAttributes false leaves user.DOSATTRIB unread (the attributes are the host's own).
bool InspectEntry(int rootFd, int dirFd, const std::string& drivePath, const std::string& dirRel,
                  const std::string& name, EntryInfo& info, bool storedAttributes = true);

// The DOS view of a host stat: attributes (read-only from the owner's write bit, hidden
// for a leading dot, archive for files, hidden/system/archive from user.DOSATTRIB when
// present), date and time, size.
// dirFd and leaf: the entry in its open directory ("" for the directory itself).
EntryInfo DescribeEntry(const struct ::stat& status, const std::string& hostName, int dirFd, const std::string& leaf,
                        const std::string& hostPath, bool link);

}  // namespace platform::drives
