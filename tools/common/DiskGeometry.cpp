/*
 * Looks up diskette formats in the table of diskette types, matched by name, and builds on that
 * lookup to decide which drive takes which diskette; two helpers put commas into numbers for
 * messages.
 */
#include "DiskGeometry.h"

namespace tools {

using platform::drives::kDisketteTypes;

const DiskGeometry* GeometryOf(const platform::drives::DiskFormat& format) {
  for (const DiskGeometry& geometry : kDisketteTypes)
    if (geometry.name == format.name) return &geometry;
  return nullptr;
}

const platform::drives::DiskFormat* FormatWithGeometry(int tracks, int sectorsPerTrack) {
  for (const DiskGeometry& geometry : kDisketteTypes)
    if (geometry.tracks == tracks && geometry.sectorsPerTrack == sectorsPerTrack && geometry.sides == 2)
      return platform::drives::FindDiskFormat(geometry.name);
  return nullptr;
}

bool DriveTakes(const platform::drives::DiskFormat& drive, const platform::drives::DiskFormat& medium) {
  const DiskGeometry* d = GeometryOf(drive);
  const DiskGeometry* m = GeometryOf(medium);
  // Either format missing from the table means no, because the size of disk is then unknown.
  if (!d || !m || d->threeAndAHalfInch != m->threeAndAHalfInch) return false;
  return medium.DataBytes() <= drive.DataBytes();
}

std::string Grouped(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits is left: 12345 gets one at i = 2, giving
    // 12,345.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string GroupedRight(std::uint64_t value, std::size_t width) {
  const std::string text = Grouped(value);
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace tools
