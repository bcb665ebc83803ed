/*
 * Keeps the whole FAT in memory, decodes its 12- or 16-bit entries and writes changed sectors
 * back. Load or Clear has to run first, since they size the buffers and counters the rest index.
 * Single entries change through Set, which keeps the free count and in-degrees in step with the
 * bytes and marks the touched sectors dirty. Flush then makes the changes the committed state, or
 * Rollback drops them. Chain relies on the in-degrees and owner counts to tell damage as it walks.
 */
#include "platform/drives/fat/FatTable.h"

#include <algorithm>

#include "platform/drives/fat/FatErrors.h"

namespace platform::fat {

namespace {

// The bad-cluster mark lies one below the first end mark (FF8h, FFF8h), so IsEnd does not take it
// for an end.
constexpr std::uint32_t kBad12 = 0xFF7, kBad16 = 0xFFF7;

}  // namespace

int FatTable::Load(ImageDevice& device, const Layout& layout) {
  // Sizes the buffers for the reads below; the entries and dirty marks it sets are replaced once
  // the sectors are in.
  Clear(layout);
  const std::uint32_t sectorBytes = layout.bpb.bytesPerSector;
  // The first copy in one read; sector by sector, from any copy, only where that fails.
  const bool whole = !device.Read(layout.SectorOffset(layout.fatStart), bytes_.data(), bytes_.size());
  for (std::uint32_t sector = 0; !whole && sector < layout.bpb.sectorsPerFat; ++sector) {
    int error = kOk;
    for (std::uint32_t copy = 0; copy < layout.bpb.fatCount; ++copy) {
      const std::uint32_t at = layout.fatStart + copy * layout.bpb.sectorsPerFat + sector;
      error = device.Read(layout.SectorOffset(at), &bytes_[std::size_t{sector} * sectorBytes], sectorBytes);
      if (!error) break;
    }
    // No copy gave this sector; the error is the one from the last copy tried.
    if (error) return error;
  }
  committed_ = bytes_;
  std::fill(dirtySectors_.begin(), dirtySectors_.end(), false);
  // Clear counted an empty table, so the counts are taken again from the bytes read.
  Recount();
  return kOk;
}

void FatTable::Clear(const Layout& layout) {
  layout_ = layout;
  bits_ = layout.fatBits;
  last_ = layout.LastCluster();
  bytes_.assign(std::size_t{layout.bpb.sectorsPerFat} * layout.bpb.bytesPerSector, 0);
  committed_.assign(bytes_.size(), 0);
  dirtySectors_.assign(layout.bpb.sectorsPerFat, true);  // a fresh table is written whole
  inDegree_.assign(std::size_t{last_} + 1, 0);
  owners_.assign(std::size_t{last_} + 1, 0);
  hint_ = 2;
  // Media F8h gives FF8h on FAT12 and FFF8h on FAT16.
  Set(0, (bits_ == 12 ? 0xF00u : 0xFF00u) | layout.bpb.media);
  Set(1, EndMark());
  Recount();
}

std::uint32_t FatTable::Decode(const std::vector<std::uint8_t>& bytes, std::uint32_t cluster) const {
  if (bits_ == 16) {
    const std::size_t at = std::size_t{cluster} * 2;
    return bytes[at] | std::uint32_t{bytes[at + 1]} << 8;
  }
  // Two FAT12 entries share three bytes. With 03 40 00 from byte 3 on, cluster 2 reads 4003h and
  // keeps the low 12 bits, 003h; cluster 3 starts at byte 4, reads 0040h and shifts down to 004h.
  const std::size_t at = std::size_t{cluster} * 3 / 2;
  const std::uint32_t pair = bytes[at] | std::uint32_t{bytes[at + 1]} << 8;
  return cluster & 1 ? pair >> 4 : pair & 0xFFF;
}

std::uint32_t FatTable::Get(std::uint32_t cluster) const { return cluster <= last_ ? Decode(bytes_, cluster) : 0; }

void FatTable::Set(std::uint32_t cluster, std::uint32_t value) {
  if (cluster > last_) return;
  const std::uint32_t old = Get(cluster);
  // Entries 0 and 1 are no clusters: their values must not count as links or as free space.
  if (cluster >= 2) {
    if (InRange(old)) --inDegree_[old];
    if (InRange(value)) ++inDegree_[value];
    if (old == 0 && value != 0) --free_;
    if (old != 0 && value == 0) ++free_;
  }
  if (bits_ == 16) {
    const std::size_t at = std::size_t{cluster} * 2;
    bytes_[at] = static_cast<std::uint8_t>(value);
    bytes_[at + 1] = static_cast<std::uint8_t>(value >> 8);
    MarkDirty(at);
    return;
  }
  const std::size_t at = std::size_t{cluster} * 3 / 2;
  value &= 0xFFF;
  // The middle byte also holds half of the neighbour's entry, so only this entry's four bits of it
  // may change.
  if (cluster & 1) {
    bytes_[at] = static_cast<std::uint8_t>((bytes_[at] & 0x0F) | (value << 4));
    bytes_[at + 1] = static_cast<std::uint8_t>(value >> 4);
  } else {
    bytes_[at] = static_cast<std::uint8_t>(value);
    bytes_[at + 1] = static_cast<std::uint8_t>((bytes_[at + 1] & 0xF0) | (value >> 8));
  }
  // A FAT12 entry can straddle two sectors: with 512-byte sectors, cluster 341 takes bytes 511 and
  // 512, and both sectors must be written.
  MarkDirty(at);
  MarkDirty(at + 1);
}

void FatTable::MarkDirty(std::size_t byte) { dirtySectors_[byte / layout_.bpb.bytesPerSector] = true; }

void FatTable::Recount() {
  std::fill(inDegree_.begin(), inDegree_.end(), 0);
  free_ = 0;
  for (std::uint32_t cluster = 2; cluster <= last_; ++cluster) {
    const std::uint32_t value = Get(cluster);
    if (value == 0) ++free_;
    if (InRange(value)) ++inDegree_[value];
  }
}

std::uint32_t FatTable::FindFree() const {
  if (free_ == 0) return 0;
  // One step for each cluster, so the search ends after a full round. The hint may stand one past
  // the last cluster, which the range check turns back to 2.
  for (std::uint32_t step = 0, cluster = hint_; step < last_ - 1; ++step) {
    if (!InRange(cluster)) cluster = 2;
    if (Get(cluster) == 0) return cluster;
    ++cluster;
  }
  return 0;
}

std::uint32_t FatTable::Allocate(std::uint32_t previous) {
  const std::uint32_t cluster = FindFree();
  if (!cluster) return 0;
  Set(cluster, EndMark());
  if (previous) Set(previous, cluster);
  hint_ = cluster + 1;
  return cluster;
}

// With clusters 5, 6, 9 and from = 1, entries 6 and 9 become free, 5 becomes the end, and the hint
// drops to 6 if it was higher. From = 0 frees the whole chain.
void FatTable::FreeChain(const std::vector<std::uint32_t>& clusters, std::size_t from) {
  for (std::size_t i = from; i < clusters.size(); ++i) Set(clusters[i], 0);
  if (from > 0 && from <= clusters.size()) Set(clusters[from - 1], EndMark());
  if (from < clusters.size()) hint_ = std::min(hint_, clusters[from]);
}

int FatTable::Chain(std::uint32_t start, std::vector<std::uint32_t>& clusters) const {
  clusters.clear();
  if (!InRange(start)) return kSectorNotFound;
  if (inDegree_[start] != 0) return kReadFault;  // another chain runs into this one's start
  if (owners_[start] > 1) return kReadFault;    // two entries name one chain
  const std::uint32_t bad = bits_ == 12 ? kBad12 : kBad16;
  for (std::uint32_t cluster = start;;) {
    // The in-degree checks already refuse a link back into the chain; this bounds the walk
    // whatever the counts say.
    if (clusters.size() >= ClusterCount()) return kReadFault;  // longer than the disk: a loop
    clusters.push_back(cluster);
    const std::uint32_t next = Get(cluster);
    if (IsEnd(next)) return kOk;
    // The bad mark needs its own test: it is above the last cluster and would otherwise be
    // answered as kSectorNotFound.
    if (next < 2 || next == bad) return kReadFault;
    if (!InRange(next)) return kSectorNotFound;
    if (inDegree_[next] != 1 || owners_[next] != 0) return kReadFault;  // two files share a tail
    cluster = next;
  }
}

bool FatTable::Dirty() const { return std::find(dirtySectors_.begin(), dirtySectors_.end(), true) != dirtySectors_.end(); }

int FatTable::Flush(ImageDevice& device) {
  const std::uint32_t sectorBytes = layout_.bpb.bytesPerSector;
  const std::uint32_t sectors = static_cast<std::uint32_t>(dirtySectors_.size());
  // Each run of changed sectors in one write to each copy, the first copy first.
  for (std::uint32_t sector = 0; sector < sectors;) {
    if (!dirtySectors_[sector]) {
      ++sector;
      continue;
    }
    std::uint32_t end = sector + 1;
    while (end < sectors && dirtySectors_[end]) ++end;
    const std::size_t at = std::size_t{sector} * sectorBytes, bytes = std::size_t{end - sector} * sectorBytes;
    for (std::uint32_t copy = 0; copy < layout_.bpb.fatCount; ++copy) {
      const std::uint32_t where = layout_.fatStart + copy * layout_.bpb.sectorsPerFat + sector;
      if (const int error = device.Write(layout_.SectorOffset(where), &bytes_[at], bytes)) return error;
    }
    // Only a run that every copy has taken becomes committed and clean; after a failed write it
    // stays dirty, so the next Flush writes it again.
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at), bytes, committed_.begin() + static_cast<std::ptrdiff_t>(at));
    std::fill(dirtySectors_.begin() + sector, dirtySectors_.begin() + end, false);
    sector = end;
  }
  return kOk;
}

void FatTable::Rollback() {
  if (!Dirty()) return;
  bytes_ = committed_;
  std::fill(dirtySectors_.begin(), dirtySectors_.end(), false);
  // The counts follow from the bytes and must go back with them; the owner counts are not touched
  // here.
  Recount();
}

}  // namespace platform::fat
