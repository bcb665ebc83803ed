#include "platform/drives/fat/Directory.h"

#include <algorithm>
#include <cstring>

#include "platform/drives/fat/FatErrors.h"

namespace platform::fat {

namespace {

constexpr std::uint8_t kLastLongName = 0x40;  // ordinal flag of the first long-name entry on disk

}  // namespace

int Directory::LoadRoot() {
  root_ = true;
  clusters_.clear();
  bytes_.assign(std::size_t{layout_->bpb.rootEntries} * kEntryBytes, 0);
  return device_->ReadKept(layout_->SectorOffset(layout_->rootStart), bytes_.data(), bytes_.size());
}

int Directory::LoadSubdirectory(std::uint32_t cluster) {
  root_ = false;
  bytes_.clear();
  if (const int error = fat_->Chain(cluster, clusters_)) return error;
  const std::uint32_t clusterBytes = layout_->ClusterBytes();
  bytes_.resize(clusters_.size() * std::size_t{clusterBytes});
  for (std::size_t i = 0; i < clusters_.size();) {
    std::size_t run = 1;  // clusters that follow each other on the disk are read at once
    while (i + run < clusters_.size() && clusters_[i + run] == clusters_[i] + run) ++run;
    if (const int error = device_->ReadKept(layout_->ClusterOffset(clusters_[i]), &bytes_[i * clusterBytes], run * clusterBytes))
      return error;
    i += run;
  }
  return kOk;
}

std::uint64_t Directory::SlotOffset(std::size_t index) const {
  const std::uint64_t byte = std::uint64_t{index} * kEntryBytes;
  if (root_) return layout_->SectorOffset(layout_->rootStart) + byte;
  const std::uint32_t clusterBytes = layout_->ClusterBytes();
  // With 2048-byte clusters, slot 70 starts at byte 2240: cluster 1 of the chain, 192 bytes in.
  // Neighbours in the chain may lie far apart on the disk.
  return layout_->ClusterOffset(clusters_[byte / clusterBytes]) + byte % clusterBytes;
}

std::optional<std::size_t> Directory::Find(const PackedName& name) const {
  // On the raw slots: the name first, which rules out nearly every slot at its first byte.
  for (std::size_t i = 0; i < SlotCount(); ++i) {
    const std::uint8_t* raw = Slot(i);
    if (raw[0] == kEntryEnd) break;
    if (raw[0] != name[0] || std::memcmp(raw, name.data(), name.size()) != 0) continue;
    const std::uint8_t attributes = raw[11];
    const bool longName = (attributes & 0x3F) == kAttrLongName;
    if (!longName && !(attributes & kAttrVolume)) return i;
  }
  return std::nullopt;
}

bool Directory::HoldsEntries() const {
  for (std::size_t i = 0; i < SlotCount(); ++i) {
    const std::uint8_t* raw = Slot(i);
    if (raw[0] == kEntryEnd) break;
    if (raw[0] == kEntryDeleted) continue;
    const DirEntry entry = DecodeEntry(raw);
    // A volume label counts as an entry here, unlike in Find.
    if (!entry.IsLongName() && !entry.IsDot()) return true;
  }
  return false;
}

int Directory::WriteRawSlot(std::size_t index) {
  return device_->Write(SlotOffset(index), Slot(index), kEntryBytes);
}

int Directory::WriteSlot(std::size_t index, const DirEntry& entry) { return EncodeSlot(index, entry, false); }

int Directory::WriteSlotLater(std::size_t index, const DirEntry& entry) { return EncodeSlot(index, entry, true); }

// The slot's bytes in memory go back to what they were when the write fails.
int Directory::EncodeSlot(std::size_t index, const DirEntry& entry, bool later) {
  std::uint8_t* raw = &bytes_[index * kEntryBytes];
  std::uint8_t before[kEntryBytes];
  std::copy_n(raw, kEntryBytes, before);
  EncodeEntry(entry, raw);
  const int error = later ? device_->WriteLater(SlotOffset(index), raw, kEntryBytes) : WriteRawSlot(index);
  if (error) std::copy_n(before, kEntryBytes, raw);
  return error;
}

int Directory::FreeSlot(std::size_t& index) {
  for (std::size_t i = 0; i < SlotCount(); ++i) {
    const std::uint8_t first = Slot(i)[0];
    if (first != kEntryDeleted && first != kEntryEnd) continue;
    // A never-used slot ends the directory; the one after it must say so too once this one
    // is taken.
    if (first == kEntryEnd && i + 1 < SlotCount() && Slot(i + 1)[0] != kEntryEnd) {
      // Written before the caller fills slot i: if things stop in between, the directory still
      // ends at i, and stale bytes after it never come to life.
      bytes_[(i + 1) * kEntryBytes] = kEntryEnd;
      if (const int error = WriteRawSlot(i + 1)) return error;
    }
    if (const int error = DeleteOrphanedLongNames(i)) return error;
    index = i;
    return kOk;
  }
  // The root's sectors are fixed, so with no free slot it is simply full.
  if (root_) return kAccessDenied;
  const std::uint32_t cluster = fat_->Allocate(clusters_.back());
  if (!cluster) return kAccessDenied;
  const std::uint32_t clusterBytes = layout_->ClusterBytes();
  const std::vector<std::uint8_t> zeros(clusterBytes, 0);
  // The zeros go to disk before the FAT does, so the chain on disk never leads to a cluster with
  // old data that would read as entries.
  int error = device_->Write(layout_->ClusterOffset(cluster), zeros.data(), zeros.size());
  if (!error) error = fat_->Flush(*device_);
  if (error) {
    fat_->Rollback();
    return error;
  }
  // The copy grows only after both writes have succeeded. The new slot is the first of the added
  // cluster.
  index = SlotCount();
  clusters_.push_back(cluster);
  bytes_.resize(bytes_.size() + clusterBytes, 0);
  // Orphans can sit at the end of the previous cluster, directly in front of the new slot.
  return DeleteOrphanedLongNames(index);
}

// Long-name entries right in front of a free slot belong to no entry (theirs was deleted
// without them): a new entry there would seem to carry that long name. They go first.
int Directory::DeleteOrphanedLongNames(std::size_t index) {
  for (std::size_t i = index; i-- > 0 && IsLiveLongName(Slot(i));) {
    bytes_[i * kEntryBytes] = kEntryDeleted;
    if (const int error = WriteRawSlot(i)) return error;
  }
  return kOk;
}

int Directory::DeleteWithLongNames(std::size_t index) {
  // Taken before the deletion mark overwrites the first byte of the name, which the checksum
  // covers.
  const std::uint8_t checksum = LongNameChecksum(DecodeEntry(Slot(index)).name);
  bytes_[index * kEntryBytes] = kEntryDeleted;
  if (const int error = WriteRawSlot(index)) return error;
  return DeleteLongNamesBefore(index, checksum);
}

int Directory::DeleteLongNames(std::size_t index) {
  return DeleteLongNamesBefore(index, LongNameChecksum(DecodeEntry(Slot(index)).name));
}

int Directory::DeleteLongNamesBefore(std::size_t index, std::uint8_t checksum) {
  // Ordinals count up going away from the short entry. For a short entry in slot 7 with three
  // long-name parts, slots 6, 5 and 4 begin with 0x01, 0x02 and 0x43; the 0x40 flag in the last
  // ends the walk. A wrong checksum or ordinal ends it sooner, leaving entries that belong to
  // something else untouched.
  std::uint8_t ordinal = 1;
  for (std::size_t i = index; i-- > 0; ++ordinal) {
    std::uint8_t* raw = &bytes_[i * kEntryBytes];
    if (!IsLiveLongName(raw) || LongNameChecksumOf(raw) != checksum || (raw[0] & 0x3F) != ordinal) break;
    const bool last = raw[0] & kLastLongName;
    raw[0] = kEntryDeleted;
    if (const int error = WriteRawSlot(i)) return error;
    if (last) break;
  }
  return kOk;
}

}  // namespace platform::fat
