/*
 * Turns BIOS parameter blocks into checked layouts and provides the table of diskette formats. The
 * table is built at compile time from the shared list of diskette types, and lookups by name
 * return pointers into it. LayoutOf derives the regions in disk order and yields nothing as soon
 * as a value cannot work.
 */
#include "platform/drives/fat/Geometry.h"

#include <array>
#include <utility>

#include "platform/drives/DisketteTypes.h"
#include "platform/pc/AsciiCase.h"

namespace platform::fat {

namespace {

using drives::DisketteType;
using drives::kDisketteTypes;

constexpr DisketteFormat FormatOf(const DisketteType& type) {
  Bpb bpb;
  bpb.bytesPerSector = DisketteType::kSectorBytes;
  bpb.sectorsPerCluster = type.sectorsPerCluster;
  bpb.reservedSectors = DisketteType::kReservedSectors;
  bpb.fatCount = DisketteType::kFatCount;
  bpb.rootEntries = type.rootEntries;
  bpb.totalSectors = type.TotalSectors();
  bpb.media = type.media;
  bpb.sectorsPerFat = type.sectorsPerFat;
  bpb.sectorsPerTrack = static_cast<std::uint16_t>(type.sectorsPerTrack);
  bpb.heads = static_cast<std::uint16_t>(type.sides);
  return DisketteFormat{type.name, static_cast<std::uint16_t>(type.tracks), bpb};
}

template <std::size_t... I>
constexpr std::array<DisketteFormat, kDisketteTypes.size()> FormatsOf(std::index_sequence<I...>) {
  return {{FormatOf(kDisketteTypes[I])...}};
}
// Has static storage, so the pointers and the span handed out below stay valid for the whole run.
constexpr auto kDiskettes = FormatsOf(std::make_index_sequence<kDisketteTypes.size()>());

// A power of two has one bit set, which value - 1 clears: 8 & 7 is 0, while 12 & 11 is 8. Zero is
// refused separately.
bool PowerOfTwo(std::uint32_t value) { return value && !(value & (value - 1)); }

}  // namespace

std::span<const DisketteFormat> DisketteFormats() { return kDiskettes; }

const DisketteFormat* FindDisketteFormat(std::string_view name) {
  for (const DisketteFormat& format : kDiskettes)
    if (SameIgnoringCase(format.name, name)) return &format;
  return nullptr;
}

std::optional<Layout> LayoutOf(const Bpb& bpb) {
  if (!PowerOfTwo(bpb.bytesPerSector) || bpb.bytesPerSector < 128 || bpb.bytesPerSector > 4096) return std::nullopt;
  if (!PowerOfTwo(bpb.sectorsPerCluster)) return std::nullopt;
  if (std::uint32_t{bpb.sectorsPerCluster} * bpb.bytesPerSector > 65536) return std::nullopt;
  if (bpb.reservedSectors == 0 || bpb.fatCount == 0 || bpb.sectorsPerFat == 0 || bpb.rootEntries == 0)
    return std::nullopt;
  // For example 2880 sectors of 512 bytes, 1 reserved, two FATs of 9 and 224 root entries: the
  // root starts at 19 and takes 14 sectors, data starts at 33, and 2847 one-sector clusters
  // remain.
  Layout layout;
  layout.bpb = bpb;
  layout.fatStart = bpb.reservedSectors;
  layout.rootStart = layout.fatStart + std::uint32_t{bpb.fatCount} * bpb.sectorsPerFat;
  layout.rootSectors = (std::uint32_t{bpb.rootEntries} * 32 + bpb.bytesPerSector - 1) / bpb.bytesPerSector;
  layout.dataStart = layout.rootStart + layout.rootSectors;
  // Must come before the subtraction below, which is unsigned and would wrap round to a huge
  // cluster count.
  if (bpb.totalSectors <= layout.dataStart) return std::nullopt;
  // Sectors at the end that do not fill a cluster are dropped, so the count can be 0 even with
  // some data sectors left.
  layout.clusterCount = (bpb.totalSectors - layout.dataStart) / bpb.sectorsPerCluster;
  if (layout.clusterCount == 0 || layout.clusterCount > kMaxFat16Clusters) return std::nullopt;
  // The cluster count alone decides the entry width; 4084 is still FAT12, 4085 is FAT16.
  layout.fatBits = layout.clusterCount <= kMaxFat12Clusters ? 12 : 16;
  // The FAT must hold an entry for every cluster, the two reserved ones included.
  const std::uint64_t entryBits = std::uint64_t{layout.clusterCount + 2} * layout.fatBits;
  if (std::uint64_t{bpb.sectorsPerFat} * bpb.bytesPerSector * 8 < entryBits) return std::nullopt;
  return layout;
}

}  // namespace platform::fat
