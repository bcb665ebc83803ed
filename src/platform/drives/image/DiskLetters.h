#pragma once
// Drive letters for whole hard-disk images (--disk), given as DOS gave them at start: from
// C: on, first the first primary FAT partition of each disk, then the logical FAT drives of
// each disk in the order of its chain, then the other primary FAT partitions. An image
// without a partition table is one drive, as a first primary partition would be.

#include <string>
#include <vector>

#include "platform/drives/DriveMap.h"

namespace platform::drives {

// Appends one mapping a drive (partition= set) for each disk image in order; an error line
// for an image that cannot be read or holds no FAT partition at all. readOnly gives every
// drive a write-protected disk.
std::string DiskDriveMappings(const std::vector<std::string>& disks, bool readOnly, std::vector<DriveMapping>& mappings);

}  // namespace platform::drives
