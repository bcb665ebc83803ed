#include "platform/drives/fat/Geometry.h"

#include <array>
#include <cctype>

namespace platform::fat {

namespace {

// bytes/sector, sectors/cluster, reserved, FATs, root entries, sectors, media, sectors/FAT,
// sectors/track, heads.
constexpr std::array<DisketteFormat, 8> kDiskettes = {{
    {"160K", 40, {512, 1, 1, 2, 64, 320, 0xFE, 1, 8, 1, 0}},
    {"180K", 40, {512, 1, 1, 2, 64, 360, 0xFC, 2, 9, 1, 0}},
    {"320K", 40, {512, 2, 1, 2, 112, 640, 0xFF, 1, 8, 2, 0}},
    {"360K", 40, {512, 2, 1, 2, 112, 720, 0xFD, 2, 9, 2, 0}},
    {"720K", 80, {512, 2, 1, 2, 112, 1440, 0xF9, 3, 9, 2, 0}},
    {"1.2M", 80, {512, 1, 1, 2, 224, 2400, 0xF9, 7, 15, 2, 0}},
    {"1.44M", 80, {512, 1, 1, 2, 224, 2880, 0xF0, 9, 18, 2, 0}},
    {"2.88M", 80, {512, 2, 1, 2, 240, 5760, 0xF0, 9, 36, 2, 0}},
}};

bool PowerOfTwo(std::uint32_t value) { return value && !(value & (value - 1)); }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::span<const DisketteFormat> DisketteFormats() { return kDiskettes; }

const DisketteFormat* FindDisketteFormat(std::string_view name) {
  for (const DisketteFormat& format : kDiskettes)
    if (SameName(format.name, name)) return &format;
  return nullptr;
}

std::optional<Layout> LayoutOf(const Bpb& bpb) {
  if (!PowerOfTwo(bpb.bytesPerSector) || bpb.bytesPerSector < 128 || bpb.bytesPerSector > 4096) return std::nullopt;
  if (!PowerOfTwo(bpb.sectorsPerCluster)) return std::nullopt;
  if (std::uint32_t{bpb.sectorsPerCluster} * bpb.bytesPerSector > 65536) return std::nullopt;
  if (bpb.reservedSectors == 0 || bpb.fatCount == 0 || bpb.sectorsPerFat == 0 || bpb.rootEntries == 0)
    return std::nullopt;
  Layout layout;
  layout.bpb = bpb;
  layout.fatStart = bpb.reservedSectors;
  layout.rootStart = layout.fatStart + std::uint32_t{bpb.fatCount} * bpb.sectorsPerFat;
  layout.rootSectors = (std::uint32_t{bpb.rootEntries} * 32 + bpb.bytesPerSector - 1) / bpb.bytesPerSector;
  layout.dataStart = layout.rootStart + layout.rootSectors;
  if (bpb.totalSectors <= layout.dataStart) return std::nullopt;
  layout.clusterCount = (bpb.totalSectors - layout.dataStart) / bpb.sectorsPerCluster;
  if (layout.clusterCount == 0 || layout.clusterCount > kMaxFat16Clusters) return std::nullopt;
  layout.fatBits = layout.clusterCount <= kMaxFat12Clusters ? 12 : 16;
  // The FAT must hold an entry for every cluster, the two reserved ones included.
  const std::uint64_t entryBits = std::uint64_t{layout.clusterCount + 2} * layout.fatBits;
  if (std::uint64_t{bpb.sectorsPerFat} * bpb.bytesPerSector * 8 < entryBits) return std::nullopt;
  return layout;
}

}  // namespace platform::fat
