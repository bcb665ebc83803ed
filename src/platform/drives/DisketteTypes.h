#pragma once
// The eight diskette types, in one table: their shape on the drive (tracks, sectors per
// track, sides, the size of disk) and the fields of the file system DOS formats on them
// (sectors per cluster, root directory entries, media byte, sectors per FAT; one reserved
// sector, two FATs, 512-byte sectors). The drive map's capacities, the FAT driver's
// formats and the format and copy programs all read this table.

#include <array>
#include <cstdint>
#include <string_view>

namespace platform::drives {

struct DisketteType {
  std::string_view name;  // as given in a mapping: 360K, 1.44M ...
  int tracks;
  int sectorsPerTrack;
  int sides;
  bool threeAndAHalfInch;  // else 5 1/4 inch
  std::uint8_t sectorsPerCluster;
  std::uint16_t rootEntries;
  std::uint8_t media;
  std::uint16_t sectorsPerFat;

  static constexpr std::uint32_t kSectorBytes = 512;
  static constexpr std::uint32_t kReservedSectors = 1;
  static constexpr std::uint32_t kFatCount = 2;
  constexpr std::uint32_t TotalSectors() const {
    return static_cast<std::uint32_t>(tracks * sectorsPerTrack * sides);
  }
  constexpr std::uint32_t RootSectors() const { return (rootEntries * 32u + kSectorBytes - 1) / kSectorBytes; }
  // Clusters left for files after the boot sector, the FATs and the root directory.
  constexpr std::uint32_t DataClusters() const {
    return (TotalSectors() - kReservedSectors - kFatCount * sectorsPerFat - RootSectors()) / sectorsPerCluster;
  }
};

inline constexpr std::array<DisketteType, 8> kDisketteTypes = {{
    // name    tracks sectors sides 3.5"  sec/cl root media  sec/FAT
    {"160K", 40, 8, 1, false, 1, 64, 0xFE, 1},
    {"180K", 40, 9, 1, false, 1, 64, 0xFC, 2},
    {"320K", 40, 8, 2, false, 2, 112, 0xFF, 1},
    {"360K", 40, 9, 2, false, 2, 112, 0xFD, 2},
    {"720K", 80, 9, 2, true, 2, 112, 0xF9, 3},
    {"1.2M", 80, 15, 2, false, 1, 224, 0xF9, 7},
    {"1.44M", 80, 18, 2, true, 1, 224, 0xF0, 9},
    {"2.88M", 80, 36, 2, true, 2, 240, 0xF0, 9},
}};

}  // namespace platform::drives
