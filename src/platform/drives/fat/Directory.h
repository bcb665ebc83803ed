#pragma once
// One directory of a volume as a row of 32-byte slots: the root's fixed sectors or a
// subdirectory's cluster chain, read whole (from the volume's kept sectors once read),
// each slot written back on its own. A
// subdirectory grows by a cluster when it has no free slot left; the root never grows.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/drives/fat/DirectoryEntry.h"
#include "platform/drives/fat/FatTable.h"
#include "platform/drives/fat/Geometry.h"
#include "platform/drives/fat/SectorCache.h"

namespace platform::fat {

class Directory {
 public:
  Directory(SectorCache& device, const Layout& layout, FatTable& fat) : device_(&device), layout_(&layout), fat_(&fat) {}

  // Reads the root, or the subdirectory whose chain starts at cluster (checked as
  // FatTable::Chain checks it).
  int LoadRoot();
  int LoadSubdirectory(std::uint32_t cluster);

  bool IsRoot() const { return root_; }
  std::uint32_t StartCluster() const { return root_ ? 0 : clusters_.front(); }
  const std::vector<std::uint32_t>& Clusters() const { return clusters_; }
  std::size_t SlotCount() const { return bytes_.size() / kEntryBytes; }
  const std::uint8_t* Slot(std::size_t index) const { return &bytes_[index * kEntryBytes]; }
  // Where a slot lies in the image: the same for as long as the entry stays in it.
  std::uint64_t SlotOffset(std::size_t index) const;

  // The slot of the live short entry with that name (no long-name entry, deleted entry or
  // volume label), if any; the search ends at the first never-used slot.
  std::optional<std::size_t> Find(const PackedName& name) const;
  // Whether the directory holds anything besides "." and "..".
  bool HoldsEntries() const;

  int WriteSlot(std::size_t index, const DirEntry& entry);
  // The entry in the slot for every read through the volume's kept sectors, owed to the
  // image until the next run of writes (SectorCache::WriteLater).
  int WriteSlotLater(std::size_t index, const DirEntry& entry);
  // A slot for a new entry: the first deleted or never-used one (long-name entries left in
  // front of it without their short entry marked deleted first), after growing a
  // subdirectory by a zeroed cluster when there is none (its FAT written before this
  // returns). kAccessDenied when the root is full or the disk has no cluster left.
  int FreeSlot(std::size_t& index);
  // Marks the entry at index deleted, and the long-name entries in front of it that belong
  // to it (the short entry first, so an interruption leaves only unowned long names).
  int DeleteWithLongNames(std::size_t index);
  // Marks the long-name entries that belong to the short entry at index deleted (before
  // the entry's name changes).
  int DeleteLongNames(std::size_t index);

 private:
  int WriteRawSlot(std::size_t index);
  int EncodeSlot(std::size_t index, const DirEntry& entry, bool later);
  int DeleteLongNamesBefore(std::size_t index, std::uint8_t checksum);
  int DeleteOrphanedLongNames(std::size_t index);
  SectorCache* device_;
  const Layout* layout_;
  FatTable* fat_;
  bool root_ = true;
  std::vector<std::uint32_t> clusters_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace platform::fat
