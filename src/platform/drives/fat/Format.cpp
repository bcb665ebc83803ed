/*
 * Works out the layout of a new FAT volume and writes its system area. The two layout functions
 * only compute, ending in LayoutOf, which may still refuse the values. WriteFileSystem then writes
 * from the front of the image to the back: boot sector, other reserved sectors, FAT copies, root
 * directory. The first error stops it, and what was written before stays.
 */
#include "platform/drives/fat/Format.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/drives/fat/BootSector.h"
#include "platform/drives/fat/DirectoryEntry.h"
#include "platform/drives/fat/FatErrors.h"
#include "platform/drives/fat/FatTable.h"
#include "platform/pc/AsciiCase.h"

namespace platform::fat {

namespace {

constexpr std::uint32_t kMinHardDiskSectors = 128;
constexpr std::uint32_t kFat16FromSectors = 8400;
constexpr std::uint32_t kLargeClustersFrom = 32680;

// The fewest FAT sectors that hold an entry for every cluster those sectors leave.
std::uint16_t SectorsPerFat(const Bpb& bpb) {
  // Rounded up, so a partly filled last sector still counts.
  const std::uint32_t rootSectors = (std::uint32_t{bpb.rootEntries} * 32 + bpb.bytesPerSector - 1) / bpb.bytesPerSector;
  // A larger FAT leaves fewer clusters, so sizes are tried upwards until one fits. For 65,536
  // sectors at 4 per cluster, 63 FAT sectors hold 16,128 entries but 16,346 are needed; 64 hold
  // 16,384 for the 16,345 then needed.
  for (std::uint32_t perFat = 1;; ++perFat) {
    const std::uint32_t meta = bpb.reservedSectors + rootSectors + bpb.fatCount * perFat;
    if (meta >= bpb.totalSectors) return static_cast<std::uint16_t>(perFat);
    const std::uint32_t clusters = (bpb.totalSectors - meta) / bpb.sectorsPerCluster;
    const std::uint32_t bits = clusters <= kMaxFat12Clusters ? 12 : 16;
    if (std::uint64_t{perFat} * bpb.bytesPerSector * 8 >= std::uint64_t{clusters + 2} * bits)
      return static_cast<std::uint16_t>(perFat);
  }
}

}  // namespace

std::optional<Layout> DisketteLayout(std::string_view name) {
  const DisketteFormat* format = FindDisketteFormat(name);
  if (!format) return std::nullopt;
  return LayoutOf(format->bpb);
}

std::optional<Layout> HardDiskLayout(std::uint64_t bytes) {
  if (bytes > kMaxHardDiskImageBytes || bytes / 512 < kMinHardDiskSectors) return std::nullopt;
  Bpb bpb;
  bpb.bytesPerSector = 512;
  bpb.reservedSectors = 1;
  bpb.fatCount = 2;
  bpb.rootEntries = 512;
  bpb.totalSectors = static_cast<std::uint32_t>(bytes / 512);
  bpb.media = 0xF8;
  bpb.sectorsPerTrack = 32;
  bpb.heads = 64;
  if (bpb.totalSectors >= kFat16FromSectors) {
    bpb.sectorsPerCluster = bpb.totalSectors < kLargeClustersFrom ? 2 : 4;
  } else {
    // Divides all sectors, not just the data area, so the cluster count surely stays within FAT12:
    // 8,399 sectors give 8,399, then 4,199, then 2,099 at 4 per cluster.
    bpb.sectorsPerCluster = 1;
    while (bpb.totalSectors / bpb.sectorsPerCluster > kMaxFat12Clusters) bpb.sectorsPerCluster *= 2;
  }
  bpb.sectorsPerFat = SectorsPerFat(bpb);
  return LayoutOf(bpb);
}

namespace {

int WriteFreshSectors(ImageDevice& device, const Layout& layout, std::uint32_t serial, std::string_view label) {
  // Checked before the first write, so a device that is too small is left untouched.
  if (device.Size() < ImageBytes(layout)) return kSectorNotFound;
  const std::uint32_t sectorBytes = layout.bpb.bytesPerSector;
  if (sectorBytes < kBootSectorBytes) return kGeneralFailure;  // no room for the boot sector
  // Cut or blank-padded to the 11 bytes of a packed name, as both the boot sector and the volume
  // entry take it.
  std::string padded(label.substr(0, 11));
  padded.resize(11, ' ');
  padded = AsciiUpper(padded);
  const auto boot = BuildBootSector(layout, serial, label.empty() ? std::string_view("NO NAME    ") : padded);
  std::vector<std::uint8_t> sector(sectorBytes, 0);
  std::copy(boot.begin(), boot.end(), sector.begin());
  if (sectorBytes > boot.size()) {  // the signature ends the sector
    sector[sectorBytes - 2] = 0x55;
    sector[sectorBytes - 1] = 0xAA;
  }
  if (const int error = device.Write(0, sector.data(), sector.size())) return error;
  std::fill(sector.begin(), sector.end(), 0);
  for (std::uint32_t reserved = 1; reserved < layout.bpb.reservedSectors; ++reserved)
    if (const int error = device.Write(layout.SectorOffset(reserved), sector.data(), sector.size())) return error;
  FatTable fat;
  fat.Clear(layout);
  // Clear marked every sector dirty, so this writes each FAT copy in full.
  if (const int error = fat.Flush(device)) return error;
  // Zeroed slots begin with kEntryEnd, which makes the directory read as empty.
  std::vector<std::uint8_t> root(std::size_t{layout.rootSectors} * sectorBytes, 0);
  if (!label.empty()) {
    DirEntry volume;
    std::memcpy(volume.name.data(), padded.data(), 11);
    volume.attributes = kAttrVolume;
    EncodeEntry(volume, root.data());
  }
  return device.Write(layout.SectorOffset(layout.rootStart), root.data(), root.size());
}

}  // namespace

int WriteFileSystem(ImageDevice& device, const Layout& layout, std::uint32_t serial, std::string_view label) {
  const int error = WriteFreshSectors(device, layout, serial, label);
  // Runs after a failure too: on an ImageFile it ends the run of writes and lets its lock go.
  device.EndWrites();
  return error;
}

}  // namespace platform::fat
