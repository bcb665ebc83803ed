#pragma once
// The shape of a FAT file system: the BIOS parameter block's fields, the eight diskette
// formats, and the layout that follows from them (where the FATs, the root directory and
// the clusters lie, how many clusters there are, FAT12 or FAT16).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform::fat {

struct Bpb {
  std::uint16_t bytesPerSector = 512;
  std::uint8_t sectorsPerCluster = 1;
  std::uint16_t reservedSectors = 1;
  std::uint8_t fatCount = 2;
  std::uint16_t rootEntries = 0;
  std::uint32_t totalSectors = 0;
  std::uint8_t media = 0xF0;
  std::uint16_t sectorsPerFat = 0;
  std::uint16_t sectorsPerTrack = 0;
  std::uint16_t heads = 0;
  std::uint32_t hiddenSectors = 0;
};

// A diskette format by its capacity name ("360K") and its BPB.
struct DisketteFormat {
  std::string_view name;
  std::uint16_t tracks;
  Bpb bpb;
};
std::span<const DisketteFormat> DisketteFormats();
const DisketteFormat* FindDisketteFormat(std::string_view name);  // case does not matter

// What the BPB lays out on the disk, in sectors from the start of the image.
struct Layout {
  Bpb bpb;
  int fatBits = 12;               // 12 or 16
  std::uint32_t fatStart = 0;     // first sector of the first FAT
  std::uint32_t rootStart = 0;    // first sector of the root directory
  std::uint32_t rootSectors = 0;
  std::uint32_t dataStart = 0;    // first sector of cluster 2
  std::uint32_t clusterCount = 0; // clusters 2 .. clusterCount + 1
  std::uint32_t ClusterBytes() const { return std::uint32_t{bpb.sectorsPerCluster} * bpb.bytesPerSector; }
  std::uint32_t LastCluster() const { return clusterCount + 1; }
  std::uint64_t SectorOffset(std::uint32_t sector) const { return std::uint64_t{sector} * bpb.bytesPerSector; }
  std::uint64_t ClusterOffset(std::uint32_t cluster) const {
    return SectorOffset(dataStart) + std::uint64_t{cluster - 2} * ClusterBytes();
  }
};

// The layout of a BPB, or nothing when its values are impossible (sizes that are not powers
// of two, no FAT, a FAT too small for its clusters, regions past the disk's end, more
// clusters than FAT16 can number).
std::optional<Layout> LayoutOf(const Bpb& bpb);

// FAT12 below 4,085 clusters, FAT16 up to 65,524.
inline constexpr std::uint32_t kMaxFat12Clusters = 4084;
inline constexpr std::uint32_t kMaxFat16Clusters = 65524;

}  // namespace platform::fat
