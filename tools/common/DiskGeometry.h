#pragma once
// What the diskette formats are on the drive (tracks, sectors per track and sides, from the
// table of diskette types), and which drives take which diskettes (a drive takes the
// diskettes of its own size of disk, 5 1/4 or 3 1/2 inch, up to its own capacity).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/drives/DiskCapacity.h"
#include "platform/drives/DisketteTypes.h"

namespace tools {

// A diskette's shape on the drive: tracks, sectors per track, sides, the size of disk.
using DiskGeometry = platform::drives::DisketteType;

// The geometry of a format; null for a name not in the table.
const DiskGeometry* GeometryOf(const platform::drives::DiskFormat& format);
// The format with this geometry (two sides), or null.
const platform::drives::DiskFormat* FormatWithGeometry(int tracks, int sectorsPerTrack);
// Whether a drive of capacity `drive` takes a diskette of capacity `medium`.
bool DriveTakes(const platform::drives::DiskFormat& drive, const platform::drives::DiskFormat& medium);

// 1457664 -> "1,457,664".
std::string Grouped(std::uint64_t value);
// The number grouped and right-aligned in `width` columns.
std::string GroupedRight(std::uint64_t value, std::size_t width);

}  // namespace tools
