// The file requests of a volume: open, create, read, write, resize, date and time.

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "platform/drives/fat/BootSector.h"
#include "platform/drives/fat/FatErrors.h"
#include "platform/drives/fat/OpenNode.h"
#include "platform/drives/fat/Volume.h"

namespace platform::fat {

namespace {

// The largest size the entry's 32-bit size field can hold; Write clips whatever would reach past
// it.
constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFF;
// Size of the shared zero buffer, and so the most that one device write covers while a gap is
// filled.
constexpr std::size_t kZeroChunk = 64 * 1024;

bool SameLayout(const Layout& a, const Layout& b) {
  return a.fatBits == b.fatBits && a.fatStart == b.fatStart && a.rootStart == b.rootStart &&
         a.rootSectors == b.rootSectors && a.dataStart == b.dataStart && a.clusterCount == b.clusterCount &&
         a.bpb.bytesPerSector == b.bpb.bytesPerSector && a.bpb.sectorsPerCluster == b.bpb.sectorsPerCluster &&
         a.bpb.rootEntries == b.bpb.rootEntries && a.bpb.fatCount == b.bpb.fatCount;
}

// Where a new entry goes in a root directory as read from the image: the first deleted or
// never-used slot with no long name in front of it that would seem to be its own, and
// (a never-used one) nothing but never-used slots after it. None when the root holds a
// file or directory of that name already, or has no such slot.
std::optional<std::size_t> RootSlotFor(const std::vector<std::uint8_t>& root, const std::uint8_t* entry) {
  const std::size_t slots = root.size() / kEntryBytes;
  const auto slot = [&](std::size_t i) { return &root[i * kEntryBytes]; };
  for (std::size_t i = 0; i < slots && slot(i)[0] != kEntryEnd; ++i) {
    const std::uint8_t* raw = slot(i);
    const bool shortEntry = (raw[11] & 0x3F) != kAttrLongName && !(raw[11] & kAttrVolume);
    if (raw[0] != kEntryDeleted && shortEntry && std::equal(raw, raw + 11, entry)) return std::nullopt;
  }
  for (std::size_t i = 0; i < slots; ++i) {
    const std::uint8_t first = slot(i)[0];
    if (first != kEntryDeleted && first != kEntryEnd) continue;
    if (i > 0 && IsLiveLongName(slot(i - 1))) continue;
    if (first == kEntryEnd && i + 1 < slots && slot(i + 1)[0] != kEntryEnd) continue;
    return i;
  }
  return std::nullopt;
}

}  // namespace

// The new root entries still owed when a run was refused for another program's change
// (under the run lock, the image as it is now): each is written as its create would have
// written it before that change, in the slot that create would then have found, if the
// image keeps the volume's layout, holds nothing of that name and has a slot; its open
// file follows it there and has nothing more owed if its entry is unchanged since. One
// that cannot be placed is not written: its close answers the change.
int Volume::PlaceOwedEntries(ImageDevice& device, const std::vector<SectorCache::OwedWrite>& owed) {
  Layout now;
  if (ReadLayout(device, now) != kOk || !SameLayout(now, layout_)) return kInvalidDiskChange;
  const std::uint64_t rootOffset = layout_.SectorOffset(layout_.rootStart);
  std::vector<std::uint8_t> root(std::size_t{layout_.bpb.rootEntries} * kEntryBytes);
  if (const int error = device.Read(rootOffset, root.data(), root.size())) return error;
  std::vector<std::shared_ptr<OpenNode>> nodes;  // each owed entry's open file, before any moves
  for (const SectorCache::OwedWrite& write : owed) nodes.push_back(NodeAt(write.offset));
  std::vector<std::pair<std::shared_ptr<OpenNode>, std::uint64_t>> moved;
  for (std::size_t i = 0; i < owed.size(); ++i) {
    const SectorCache::OwedWrite& write = owed[i];
    if (write.bytes.size() != kEntryBytes || write.offset < rootOffset || write.offset - rootOffset >= root.size())
      continue;
    const std::optional<std::size_t> slot = RootSlotFor(root, write.bytes.data());
    if (!slot) continue;
    const std::uint64_t offset = rootOffset + *slot * kEntryBytes;
    if (const int error = device.Write(offset, write.bytes.data(), kEntryBytes)) return error;
    std::copy(write.bytes.begin(), write.bytes.end(), root.begin() + static_cast<std::ptrdiff_t>(*slot * kEntryBytes));
    const std::shared_ptr<OpenNode>& node = nodes[i];
    if (!node) continue;
    moved.emplace_back(node, offset);
    std::uint8_t raw[kEntryBytes];
    EncodeEntry(node->entry, raw);
    if (std::equal(raw, raw + kEntryBytes, write.bytes.begin())) node->entryPending = false;
  }
  for (const auto& [node, offset] : moved) nodes_.erase(node->entryOffset);
  for (const auto& [node, offset] : moved) {
    node->entryOffset = offset;
    nodes_[offset] = node;
  }
  return kOk;
}

int Volume::WriteEntry(OpenNode& node) {
  std::uint8_t raw[kEntryBytes];
  EncodeEntry(node.entry, raw);
  const int error = device_->Write(node.entryOffset, raw, sizeof raw);
  if (!error) node.entryPending = false;
  return error;
}

int Volume::Open(const Path& path, bool forWriting, File& file) {
  if (forWriting && ReadOnly()) return kWriteProtected;
  const ReadRun run(*device_);
  if (run.error()) return run.error();
  Found found(NewDirectory());
  if (const int error = Resolve(path, found)) return error;
  if (found.root || found.entry.IsDirectory()) return kAccessDenied;
  if (forWriting && (found.entry.attributes & kAttrReadOnly)) return kAccessDenied;
  const std::uint64_t offset = found.parent.SlotOffset(found.slot);
  std::shared_ptr<OpenNode> node = NodeAt(offset);
  if (!node) {
    node = std::make_shared<OpenNode>();
    node->entryOffset = offset;
    node->entry = found.entry;
    if (found.entry.cluster != 0) {
      if (const int error = fat_.Chain(found.entry.cluster, node->clusters)) return error;
    } else if (found.entry.size != 0) {
      node->chainError = kReadFault;  // a size without clusters
    }
    nodes_[offset] = node;
  }
  file.node_ = node;
  file.writable_ = forWriting;
  return kOk;
}

int Volume::Create(const Path& path, std::uint8_t attributes, Stamp stamp, File& file) {
  const EndOfWrites endOfWrites(*device_);
  if (ReadOnly()) return kWriteProtected;
  if (attributes & (kAttrVolume | kAttrDirectory)) return kAccessDenied;
  Directory parent = NewDirectory();
  PackedName name;
  if (const int error = ResolveParent(path, parent, name)) return error;
  DirEntry entry;
  entry.name = name;
  std::size_t slot = 0;
  std::vector<std::uint32_t> oldClusters;
  const std::optional<std::size_t> existing = parent.Find(name);
  if (existing) {
    const DirEntry old = DecodeEntry(parent.Slot(*existing));
    if (old.IsDirectory() || (old.attributes & kAttrReadOnly) || NodeAt(parent.SlotOffset(*existing)))
      return kAccessDenied;
    if (old.cluster != 0)
      if (const int error = fat_.Chain(old.cluster, oldClusters)) return error;
    slot = *existing;
    entry = old;
    entry.size = 0;
    entry.cluster = 0;
  } else if (const int error = parent.FreeSlot(slot)) {
    return error;
  }
  entry.attributes = attributes | kAttrArchive;
  entry.time = stamp.time;
  entry.date = stamp.date;
  // A new file's entry in the root goes with the file's first run of writes (its first
  // write's, or its close's), which checks the image under the run lock as this run would
  // have: one run fewer a file. Meanwhile the kept sectors hold it, so every request here
  // sees the file and no other takes its slot.
  const bool owed = !existing && parent.IsRoot();
  if (const int error = owed ? parent.WriteSlotLater(slot, entry) : parent.WriteSlot(slot, entry)) return error;
  if (!oldClusters.empty()) {
    fat_.DropOwner(oldClusters.front());
    fat_.FreeChain(oldClusters, 0);
    if (const int error = fat_.Flush(*device_)) return error;
  }
  auto node = std::make_shared<OpenNode>();
  node->entryOffset = parent.SlotOffset(slot);
  node->entry = entry;
  node->entryPending = owed;  // its close writes it, if nothing did before
  nodes_[node->entryOffset] = node;
  file.node_ = node;
  file.writable_ = true;
  return kOk;
}

int Volume::Read(File& file, std::uint64_t offset, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  if (!file.node_) return kAccessDenied;
  if (retired_) return kInvalidDiskChange;
  OpenNode& node = *file.node_;
  if (offset >= node.entry.size || count == 0) return kOk;
  if (node.chainError) return node.chainError;
  const ReadRun run(*device_);
  if (run.error()) return run.error();
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, node.entry.size - offset));
  const std::uint64_t clusterBytes = ClusterBytes();
  if ((offset + wanted - 1) / clusterBytes >= node.clusters.size()) return kReadFault;  // the chain ends too soon
  auto* out = static_cast<std::uint8_t*>(buffer);
  for (std::size_t done = 0; done < wanted;) {
    const std::uint64_t at = offset + done;
    std::size_t index = static_cast<std::size_t>(at / clusterBytes);
    const std::uint64_t within = at % clusterBytes;
    std::size_t run = 1;  // clusters that follow each other on the disk are read at once
    while (index + run < node.clusters.size() && node.clusters[index + run] == node.clusters[index] + run &&
           run * clusterBytes - within < wanted - done)
      ++run;
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(run * clusterBytes - within, wanted - done));
    if (const int error = device_->Read(layout_.ClusterOffset(node.clusters[index]) + within, out + done, length)) return error;
    done += length;
  }
  got = wanted;
  return kOk;
}

// Writes count bytes over the cluster list, joining neighbouring clusters as Read does; null data
// means zeros. The list must already cover offset + count, because the index is not checked here.
int Volume::WriteData(const std::vector<std::uint32_t>& clusters, std::uint64_t offset, const std::uint8_t* data,
                      std::size_t count) {
  static const std::array<std::uint8_t, kZeroChunk> kZeros{};
  const std::uint64_t clusterBytes = ClusterBytes();
  for (std::size_t done = 0; done < count;) {
    const std::uint64_t at = offset + done;
    const std::size_t index = static_cast<std::size_t>(at / clusterBytes);
    const std::uint64_t within = at % clusterBytes;
    std::size_t run = 1;
    while (index + run < clusters.size() && clusters[index + run] == clusters[index] + run &&
           run * clusterBytes - within < count - done)
      ++run;
    std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(run * clusterBytes - within, count - done));
    // A run of zeros may be longer than the buffer; the next round then works out its place again
    // from done.
    if (!data) length = std::min(length, kZeroChunk);
    const std::uint8_t* from = data ? data + done : kZeros.data();
    if (const int error = device_->Write(layout_.ClusterOffset(clusters[index]) + within, from, length)) return error;
    done += length;
  }
  return kOk;
}

int Volume::Write(File& file, std::uint64_t offset, const void* buffer, std::size_t count, std::size_t& written,
                  Stamp stamp) {
  const EndOfWrites endOfWrites(*device_);
  written = 0;
  if (!file.node_ || !file.writable_) return kAccessDenied;
  if (retired_) return kInvalidDiskChange;
  if (ReadOnly()) return kWriteProtected;
  OpenNode& node = *file.node_;
  if (node.chainError) return node.chainError;
  if (count == 0 || offset >= kMaxFileSize) return kOk;
  const std::uint64_t clusterBytes = ClusterBytes();
  const std::uint32_t oldSize = node.entry.size;
  std::uint64_t end = std::min<std::uint64_t>(offset + count, kMaxFileSize);
  const std::size_t had = node.clusters.size();
  const std::uint64_t needed = (end + clusterBytes - 1) / clusterBytes;
  while (node.clusters.size() < needed) {
    const std::uint32_t cluster = fat_.Allocate(node.clusters.empty() ? 0 : node.clusters.back());
    if (!cluster) break;
    node.clusters.push_back(cluster);
  }
  end = std::min<std::uint64_t>(end, node.clusters.size() * clusterBytes);
  auto undo = [&] {
    fat_.Rollback();
    node.clusters.resize(had);
  };
  if (end <= offset) {  // the disk is full before the first byte
    undo();
    return kOk;
  }
  // Data first, into clusters no entry names yet; then the FAT that links them; then the
  // entry that gives the file its new size.
  int error = kOk;
  if (offset > oldSize) error = WriteData(node.clusters, oldSize, nullptr, static_cast<std::size_t>(offset - oldSize));
  if (!error) {
    const auto* data = static_cast<const std::uint8_t*>(buffer);
    error = WriteData(node.clusters, offset, data, static_cast<std::size_t>(end - offset));
  }
  if (!error && fat_.Dirty()) error = fat_.Flush(*device_);
  if (error) {
    undo();
    return error;
  }
  // The entry follows when the file is closed (or its entry is written for another
  // reason first): stopped before that, the image holds the file as it was, and the
  // clusters linked meanwhile are lost clusters, never part of another file.
  const std::uint16_t startBefore = node.entry.cluster;
  node.entry.size = static_cast<std::uint32_t>(std::max<std::uint64_t>(oldSize, end));
  node.entry.cluster = static_cast<std::uint16_t>(node.clusters.empty() ? 0 : node.clusters.front());
  node.entry.attributes |= kAttrArchive;
  node.entry.time = stamp.time;
  node.entry.date = stamp.date;
  node.entryPending = true;
  if (startBefore == 0) fat_.AddOwner(node.entry.cluster);
  written = static_cast<std::size_t>(end - offset);
  return kOk;
}

int Volume::Resize(File& file, std::uint32_t size, Stamp stamp) {
  const EndOfWrites endOfWrites(*device_);
  if (!file.node_ || !file.writable_) return kAccessDenied;
  if (retired_) return kInvalidDiskChange;
  if (ReadOnly()) return kWriteProtected;
  OpenNode& node = *file.node_;
  if (node.chainError) return node.chainError;
  const std::uint32_t oldSize = node.entry.size;
  if (size > oldSize) {
    std::size_t written = 0;
    // Lengthening writes nothing of its own: the gap before the offset is zero-filled.
    static const std::uint8_t kZero = 0;
    if (const int error = Write(file, size - 1, &kZero, 1, written, stamp)) return error;
    return kOk;
  }
  const std::size_t keep = static_cast<std::size_t>((std::uint64_t{size} + ClusterBytes() - 1) / ClusterBytes());
  const std::uint32_t oldStart = node.entry.cluster;
  node.entry.size = size;
  if (keep == 0) node.entry.cluster = 0;
  node.entry.attributes |= kAttrArchive;
  node.entry.time = stamp.time;
  node.entry.date = stamp.date;
  if (const int error = WriteEntry(node)) return error;
  if (keep == 0) fat_.DropOwner(oldStart);
  if (keep < node.clusters.size()) {
    fat_.FreeChain(node.clusters, keep);
    node.clusters.resize(keep);
    return fat_.Flush(*device_);
  }
  return kOk;
}

int Volume::SetDateTime(File& file, Stamp stamp) {
  if (!file.node_) return kAccessDenied;
  if (retired_) return kInvalidDiskChange;
  if (ReadOnly()) return kWriteProtected;
  file.node_->entry.time = stamp.time;
  file.node_->entry.date = stamp.date;
  file.node_->entryPending = true;
  return kOk;
}

int Volume::Close(File& file) {
  if (!file.node_) return kOk;
  int error = kOk;
  if (file.node_->entryPending) {
    const EndOfWrites endOfWrites(*device_);
    error = retired_ ? kInvalidDiskChange : WriteEntry(*file.node_);
    // Refused for another program's change, but the entry owed since the create was placed
    // as it stands (PlaceOwedEntries): nothing of the file waits to be written.
    if (error == kInvalidDiskChange && !file.node_->entryPending) error = kOk;
  }
  const std::uint64_t offset = file.node_->entryOffset;
  file.node_.reset();
  if (const auto it = nodes_.find(offset); it != nodes_.end() && it->second.expired()) nodes_.erase(it);
  return error;
}

}  // namespace platform::fat
