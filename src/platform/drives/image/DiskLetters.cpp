/*
 * Turns a list of disk images into one flat list of volumes, each a path with a partition number.
 * All images are read first, and the first failure returns its error line before any volume is
 * added. Three passes over the partitions found then append the volumes in letter order.
 */
#include "platform/drives/image/DiskLetters.h"

#include <memory>

#include "platform/drives/fat/FatErrors.h"
#include "platform/drives/fat/ImageDevice.h"
#include "platform/drives/fat/PartitionTable.h"

namespace platform::drives {

namespace {

struct DiskPartitions {
  std::string path;
  std::vector<int> primary, logical;  // FAT partitions by number
};

std::string ReadDisk(const std::string& path, DiskPartitions& disk) {
  const std::string quoted = "--disk " + path + ": ";
  std::unique_ptr<fat::ImageDevice> device;
  if (const int error = fat::ImageFile::Open(path, true, device))
    return quoted + (error == fat::kNotReady ? "no such file" : "cannot be opened");
  fat::PartitionTable table;
  if (fat::ReadPartitionTable(*device, table)) return quoted + "cannot be read";
  disk.path = path;
  if (!table.present) {
    disk.primary.push_back(0);  // the whole image
    return {};
  }
  // Table order is kept in both lists, so primary.front() is the first FAT primary listed. Other
  // types are left out.
  for (const fat::Partition& partition : table.partitions) {
    if (!partition.Fat()) continue;
    (partition.Logical() ? disk.logical : disk.primary).push_back(partition.number);
  }
  if (disk.primary.empty() && disk.logical.empty())
    return quoted + "holds no FAT partition (types 01h, 04h, 06h, 0Eh)";
  return {};
}

}  // namespace

std::string DiskVolumesInDosOrder(const std::vector<std::string>& disks, std::vector<DiskVolume>& volumes) {
  std::vector<DiskPartitions> read(disks.size());
  for (std::size_t i = 0; i < disks.size(); ++i)
    if (std::string error = ReadDisk(disks[i], read[i]); !error.empty()) return error;
  // Two disks A and B, each with primaries 1 and 2 and logical 5, give A1, B1, A5, B5, A2, B2.
  for (const DiskPartitions& disk : read)
    if (!disk.primary.empty()) volumes.push_back({disk.path, disk.primary.front()});
  for (const DiskPartitions& disk : read)
    for (int number : disk.logical) volumes.push_back({disk.path, number});
  for (const DiskPartitions& disk : read)
    for (std::size_t i = 1; i < disk.primary.size(); ++i) volumes.push_back({disk.path, disk.primary[i]});
  return {};
}

}  // namespace platform::drives
