#pragma once
// A small seed image and a pass of every request over an image, for the mutation loop of
// the damage tests and for the fuzz target (no test framework here).

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/drives/fat/FatErrors.h"
#include "platform/drives/fat/Format.h"
#include "platform/drives/fat/ImageDevice.h"
#include "platform/drives/fat/PartitionTable.h"
#include "platform/drives/fat/Volume.h"

namespace fattest {

using namespace platform::fat;

inline constexpr Stamp kSeedStamp{static_cast<std::uint16_t>((44 << 9) | (3 << 5) | 1), 0};

// A 1.44M image in memory with a root file of three clusters (2-4), a second file of two
// (5-6) and a directory DIR (cluster 7) holding one file of one cluster (8); empty when the
// driver could not make it.
inline std::vector<std::uint8_t> SeedImage() {
  const Layout layout = *DisketteLayout("1.44M");
  auto device = std::make_unique<MemoryImage>(std::vector<std::uint8_t>(ImageBytes(layout), 0));
  if (WriteFileSystem(*device, layout, 1)) return {};
  auto* memory = device.get();
  std::unique_ptr<Volume> volume;
  if (Volume::Mount(std::move(device), volume)) return {};
  auto put = [&](const Path& path, std::size_t size) {
    File file;
    if (volume->Create(path, 0, kSeedStamp, file)) return false;
    const std::string data(size, 'd');
    std::size_t written = 0;
    const bool done = !volume->Write(file, 0, data.data(), data.size(), written, kSeedStamp) && written == size;
    volume->Close(file);
    return done;
  };
  if (!put({"THREE.DAT"}, 1500) || !put({"TWO.DAT"}, 1000) || volume->MakeDirectory({"DIR"}, kSeedStamp) ||
      !put({"DIR", "ONE.DAT"}, 10))
    return {};
  return memory->bytes();
}

struct MountedBytes {
  MemoryImage* memory = nullptr;
  std::unique_ptr<Volume> volume;
  int error = 0;
};
inline MountedBytes MountBytes(std::vector<std::uint8_t> bytes) {
  MountedBytes result;
  auto device = std::make_unique<MemoryImage>(std::move(bytes));
  result.memory = device.get();
  result.error = Volume::Mount(std::move(device), result.volume);
  return result;
}

// Opens and reads a whole file; the answer of the first request that fails.
inline int ReadAll(Volume& volume, const Path& path) {
  File file;
  if (const int error = volume.Open(path, false, file)) return error;
  std::vector<char> buffer(file.Size() + 1);
  std::size_t got = 0;
  const int error = volume.Read(file, 0, buffer.data(), buffer.size(), got);
  volume.Close(file);
  return error;
}
inline int ListOf(Volume& volume, const Path& path) {
  std::vector<DirEntry> entries;
  return volume.List(path, entries);
}

// Lists every directory, reads every file, then creates, writes, cuts, makes, deletes and
// renames in the top two levels. False as soon as a request answers something no drive
// would (a code outside the known ones).
inline bool Exercise(Volume& volume, const Path& directory, int depth, int& requests) {
  static const std::vector<int> kKnown = {kOk, kFileNotFound, kPathNotFound, kAccessDenied, kSectorNotFound,
                                          kReadFault, kGeneralFailure};
  auto known = [&](int code) {
    ++requests;
    return std::find(kKnown.begin(), kKnown.end(), code) != kKnown.end();
  };
  std::vector<DirEntry> entries;
  if (!known(volume.List(directory, entries))) return false;
  for (const DirEntry& entry : entries) {
    if (entry.IsDot() || entry.IsVolume()) continue;
    Path path = directory;
    path.push_back(UnpackName(entry.name));
    if (entry.IsDirectory()) {
      if (depth < 8 && !Exercise(volume, path, depth + 1, requests)) return false;
      continue;
    }
    if (!known(ReadAll(volume, path))) return false;
  }
  if (depth > 1) return true;
  Path created = directory;
  created.push_back("NEW.DAT");
  File file;
  const int create = volume.Create(created, 0, kSeedStamp, file);
  if (!known(create)) return false;
  if (create == kOk) {
    const std::string data(3000, 'm');
    std::size_t written = 0;
    if (!known(volume.Write(file, 700, data.data(), data.size(), written, kSeedStamp))) return false;
    if (!known(volume.Resize(file, 100, kSeedStamp))) return false;
    volume.Close(file);
  }
  Path made = directory;
  made.push_back("MADE");
  if (!known(volume.MakeDirectory(made, kSeedStamp))) return false;
  for (const DirEntry& entry : entries) {
    if (entry.IsDot() || entry.IsVolume()) continue;
    Path path = directory;
    path.push_back(UnpackName(entry.name));
    Path renamed = directory;
    renamed.push_back("RENAMED");
    if (!known(entry.IsDirectory() ? volume.RemoveDirectory(path) : volume.Delete(path))) return false;
    if (!known(volume.Rename(path, renamed))) return false;
    break;
  }
  return true;
}

// A small hard disk in memory: the seed image as primary partition 1 (type 06h, from sector
// 2) and again as logical drive 5 (type 01h) in an extended partition whose boot record is
// sector kSeedRecord.
inline constexpr std::uint32_t kSeedPartition = 2, kSeedSectors = 2880, kSeedRecord = kSeedPartition + kSeedSectors;

// Writes entry index (0-3) of the boot record at that sector of a disk's bytes, by hand: the
// type at +4, the start and the size little-endian at +8 and +12 of the entry at 1BEh,
// and the signature 55h AAh at 510.
inline void PutTableEntry(std::uint8_t* disk, std::uint64_t sector, int index, std::uint8_t type, std::uint32_t start,
                          std::uint32_t sectors) {
  std::uint8_t* record = disk + sector * 512;
  std::uint8_t* at = record + 0x1BE + static_cast<std::size_t>(index) * 16;
  at[4] = type;
  for (int i = 0; i < 4; ++i) {
    at[8 + i] = static_cast<std::uint8_t>(start >> (8 * i));
    at[12 + i] = static_cast<std::uint8_t>(sectors >> (8 * i));
  }
  record[510] = 0x55;
  record[511] = 0xAA;
}

inline std::vector<std::uint8_t> SeedDisk() {
  const std::vector<std::uint8_t> image = SeedImage();
  if (image.size() != std::size_t{kSeedSectors} * 512) return {};
  std::vector<std::uint8_t> disk(std::size_t{kSeedRecord + 2 + kSeedSectors} * 512, 0);
  auto entry = [&](std::size_t sector, int index, std::uint8_t type, std::uint32_t start, std::uint32_t sectors) {
    PutTableEntry(disk.data(), sector, index, type, start, sectors);
  };
  entry(0, 0, 0x06, kSeedPartition, kSeedSectors);
  entry(0, 1, 0x05, kSeedRecord, 2 + kSeedSectors);
  entry(kSeedRecord, 0, 0x01, 2, kSeedSectors);
  std::copy(image.begin(), image.end(), disk.begin() + std::size_t{kSeedPartition} * 512);
  std::copy(image.begin(), image.end(), disk.begin() + std::size_t{kSeedRecord + 2} * 512);
  return disk;
}

inline bool Usable(const Partition& partition) { return partition.Fat() && partition.fault.empty(); }

// What the table promises of the partitions it lets be drives: none holds a sector of the
// table, none overlaps another.
inline bool UsableKeptApart(const PartitionTable& table) {
  for (const Partition& p : table.partitions) {
    if (!Usable(p)) continue;
    const std::uint64_t end = p.start + p.sectors;
    for (const std::uint64_t record : table.records)
      if (record >= p.start && record < end) return false;
    for (const Partition& q : table.partitions)
      if (&q != &p && Usable(q) && q.start < end && p.start < q.start + q.sectors) return false;
  }
  return true;
}

// The sectors of the table, as they are on the disk.
inline std::vector<std::uint8_t> TableSectors(const std::vector<std::uint8_t>& disk, const PartitionTable& table) {
  std::vector<std::uint8_t> sectors;
  for (const std::uint64_t record : table.records) {
    const std::size_t at = static_cast<std::size_t>(record) * 512;
    if (at + 512 <= disk.size()) sectors.insert(sectors.end(), disk.begin() + at, disk.begin() + at + 512);
  }
  return sectors;
}

// Reads the table of a disk and runs every request over each FAT partition it finds
// usable. False as soon as something answers what no drive would, the usable partitions
// overlap each other or the table, the requests changed the table or the disk's size;
// mounted counts the partitions that mounted.
inline bool ExerciseDisk(std::vector<std::uint8_t> bytes, int& mounted, int& requests) {
  auto memory = std::make_unique<MemoryImage>(std::move(bytes));
  const MemoryImage* image = memory.get();
  auto disk = std::make_shared<SharedDisk>(std::move(memory));
  PartitionTable table;
  if (const int error = ReadPartitionTable(disk->device(), table)) return platform::drives::IsDeviceCondition(error);
  if (!UsableKeptApart(table)) return false;
  const std::size_t size = image->bytes().size();
  const std::vector<std::uint8_t> tableSectors = TableSectors(image->bytes(), table);
  for (const Partition& partition : table.partitions) {
    if (!Usable(partition)) continue;
    std::unique_ptr<Volume> volume;
    const int error = Volume::Mount(std::make_unique<WindowDevice>(disk, partition.Offset(), partition.Bytes()), volume);
    if (error) {
      if (!platform::drives::IsDeviceCondition(error)) return false;
      continue;
    }
    ++mounted;
    if (!Exercise(*volume, {}, 0, requests)) return false;
  }
  return image->bytes().size() == size && TableSectors(image->bytes(), table) == tableSectors;
}

}  // namespace fattest
