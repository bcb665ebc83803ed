#pragma once
// The record a diskette directory keeps of its medium: the capacity it was formatted with,
// one line "size=360K" in a file at the root of the drive's directory. The 8.3 view never
// shows it and the disk figures never count it.

#include <string_view>

#include "platform/drives/DiskCapacity.h"

namespace platform::drives {

inline constexpr std::string_view kMediumRecordName = ".dosutil-medium";

// Whether a host name at a drive's root is the medium's record.
bool IsMediumRecord(std::string_view hostName);

// The capacity the record at the root (open as rootFd) names; null without a readable one.
const DiskFormat* ReadMediumRecord(int rootFd);
// Writes the record (through a new file renamed over the old one); 0 or the host errno.
int WriteMediumRecord(int rootFd, const DiskFormat& format);

}  // namespace platform::drives
