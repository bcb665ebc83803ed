#pragma once
// The partition table of a hard-disk image: the four entries of the master boot record and
// the chain of extended boot records in an extended partition (types 05h and 0Fh), numbered
// as Linux numbers them: 1-4 the primary entries by their place in the table, 5 and up the
// logical drives in the order of the chain. An image whose first sector is a FAT boot
// sector (a "superfloppy", a diskette image) has no table.
//
// Damage never stops the reading: a chain that loops or leaves the extended partition ends
// where it goes wrong (the logical drives before stay; the table keeps a line that says
// why), and a partition that ends past the end of the image, overlaps another or holds a
// sector of the table (the master boot record, an extended boot record of the chain) is
// kept with its fault, so that no drive is placed where its writes would reach another
// partition or the table.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/drives/fat/ImageDevice.h"

namespace platform::fat {

inline constexpr std::uint32_t kDiskSectorBytes = 512;

struct Partition {
  int number = 0;             // 1-4 primary, 5... logical
  std::uint8_t type = 0;
  std::uint64_t start = 0;    // first sector, from the start of the disk
  std::uint64_t sectors = 0;
  std::string fault;          // why it cannot be used as it stands (past the end, overlapping)

  bool Logical() const { return number > 4; }
  // FAT12 (01h), FAT16 below 32 MB (04h), FAT16 (06h), FAT16 addressed by LBA (0Eh).
  bool Fat() const { return type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0E; }
  std::uint64_t Offset() const { return start * kDiskSectorBytes; }
  std::uint64_t Bytes() const { return sectors * kDiskSectorBytes; }
};

struct PartitionTable {
  bool present = false;                // false: no table (a superfloppy)
  std::vector<Partition> partitions;   // primary entries first, then the logical drives
  std::vector<std::string> faults;     // where the chain of logical drives went wrong
  std::vector<std::uint64_t> records;  // the sectors of the table: 0, then each boot record of the chain

  const Partition* Find(int number) const;
  // The first primary FAT partition (the one DOS made C:), or null.
  const Partition* FirstPrimaryFat() const;
};

// Reads the table of the image: kOk (with present false for an image without one), or the
// device's error when its first sector cannot be read.
int ReadPartitionTable(ImageDevice& disk, PartitionTable& table);

// "06h" for a type byte.
std::string TypeText(std::uint8_t type);

}  // namespace platform::fat
