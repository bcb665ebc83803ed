#pragma once
// What the 8.3 view shows of a host directory, and how one entry looks to DOS.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives/DriveMedium.h"
#include "platform/drives/ShortNames.h"

struct stat;

namespace platform::drives {

// The host names the view shows, from one read of the directory rel beneath rootFd, into
// names (cleared first): files and directories, and symlinks to either that stay beneath
// the root, each marked directory or not. Links that leave, dangle or loop, FIFOs,
// sockets and devices are left out. Answers 0 or the host errno.
int ReadShownNames(int rootFd, std::string_view rel, NameList& names);
// The same read from fd, the directory rel opened for reading (O_RDONLY | O_DIRECTORY) and
// not read yet; fd stays open.
int ReadShownNamesOf(int rootFd, std::string_view rel, int fd, NameList& names);

// Looks at the entry name of the directory dirRel (open as dirFd, beneath rootFd), or at
// that directory itself when name is empty; false when the view does not show it.
// drivePath: the drive's host directory, for the extended attributes.
// storedAttributes false leaves user.DOSATTRIB unread (the attributes are the host's own).
bool InspectEntry(int rootFd, int dirFd, std::string_view drivePath, std::string_view dirRel, std::string_view name,
                  EntryInfo& info, bool storedAttributes = true);

// As InspectEntry, for a file or directory (no link) whose stat the caller has just taken;
// an empty drivePath leaves user.DOSATTRIB unread.
EntryInfo InspectSeenEntry(const struct ::stat& status, int dirFd, std::string_view drivePath, std::string_view dirRel,
                           std::string_view name);

// Looks at the entries names of the directory dirRel (open as dirFd) as InspectEntry does,
// one result per name in the same order; a large directory is looked at by a few threads.
struct InspectedEntry {
  EntryInfo info;
  bool shown = false;  // false: gone, or not shown by the view
};
void InspectEntries(int rootFd, int dirFd, std::string_view drivePath, std::string_view dirRel,
                    const std::vector<std::string_view>& names, std::vector<InspectedEntry>& entries);

}  // namespace platform::drives
