#pragma once
// The volumes of whole hard-disk images (--disk) in the order DOS gave them letters at
// start, from C: on: first the first primary FAT partition of each disk, then the logical
// FAT drives of each disk in the order of its chain, then the other primary FAT
// partitions. An image without a partition table is one volume, as a first primary
// partition would be.

#include <string>
#include <vector>

namespace platform::drives {

struct DiskVolume {
  std::string path;
  int partition = 0;  // 0: the whole image
};

// The volumes of the disk images in that order; an error line for an image that cannot be
// read or holds no FAT partition at all.
std::string DiskVolumesInDosOrder(const std::vector<std::string>& disks, std::vector<DiskVolume>& volumes);

}  // namespace platform::drives
