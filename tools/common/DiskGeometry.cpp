#include "DiskGeometry.h"

#include <array>

namespace tools {

namespace {

constexpr std::array<DiskGeometry, 8> kGeometries = {{
    {"160K", 40, 8, 1, false},
    {"180K", 40, 9, 1, false},
    {"320K", 40, 8, 2, false},
    {"360K", 40, 9, 2, false},
    {"720K", 80, 9, 2, true},
    {"1.2M", 80, 15, 2, false},
    {"1.44M", 80, 18, 2, true},
    {"2.88M", 80, 36, 2, true},
}};

}  // namespace

const DiskGeometry* GeometryOf(const platform::drives::DiskFormat& format) {
  for (const DiskGeometry& geometry : kGeometries)
    if (geometry.name == format.name) return &geometry;
  return nullptr;
}

const platform::drives::DiskFormat* FormatWithGeometry(int tracks, int sectorsPerTrack) {
  for (const DiskGeometry& geometry : kGeometries)
    if (geometry.tracks == tracks && geometry.sectorsPerTrack == sectorsPerTrack && geometry.sides == 2)
      return platform::drives::FindDiskFormat(geometry.name);
  return nullptr;
}

bool DriveTakes(const platform::drives::DiskFormat& drive, const platform::drives::DiskFormat& medium) {
  const DiskGeometry* d = GeometryOf(drive);
  const DiskGeometry* m = GeometryOf(medium);
  if (!d || !m || d->threeAndAHalfInch != m->threeAndAHalfInch) return false;
  return medium.DataBytes() <= drive.DataBytes();
}

std::string Grouped(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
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
