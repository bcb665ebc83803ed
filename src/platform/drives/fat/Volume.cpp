/*
 * Answers the requests on paths of a mounted volume: it walks from the root directory to the slot
 * a path names, then reads, adds, rewrites or deletes the entry there. Resolve is the common walk,
 * and its Found carries the parent directory, slot, entry and ancestors on to the request.
 * Requests that change something check all they can before the first write, then write in an order
 * that leaves at worst lost clusters or a second name if stopped. Open files are known by the
 * image offset of their entry, so a request that rewrites or moves an entry must bring the open
 * file's copy along, or a later close would undo it.
 */
#include "platform/drives/fat/Volume.h"

#include <algorithm>
#include <utility>

#include "platform/drives/fat/BootSector.h"
#include "platform/drives/fat/FatErrors.h"
#include "platform/drives/fat/OpenNode.h"

namespace platform::fat {

namespace {

// Has to be asked apart from PackName, which MakeDirectory relies on to pack these very names.
bool IsDotName(const std::string& name) { return name == "." || name == ".."; }

// The root has no entry on the disk, so requests get this one made up: a blank name and the
// directory attribute alone.
DirEntry RootEntry() {
  DirEntry entry;
  entry.name.fill(' ');
  entry.attributes = kAttrDirectory;
  return entry;
}

}  // namespace

// The placement keeps a pointer to this volume, so the volume must stay where it was built. Mount
// sees to that by holding it on the heap and handing over only the pointer.
Volume::Volume(std::unique_ptr<ImageDevice> device) : device_(std::make_unique<SectorCache>(std::move(device))) {
  device_->PlaceOwedWith([this](ImageDevice& raw, const std::vector<SectorCache::OwedWrite>& owed) {
    return PlaceOwedEntries(raw, owed);
  });
}

std::uint32_t File::Size() const { return node_ ? node_->entry.size : 0; }
// Needs an open file; Size alone has an answer (0) for a closed one.
const DirEntry& File::Entry() const { return node_->entry; }

int Volume::Mount(std::unique_ptr<ImageDevice> device, std::unique_ptr<Volume>& volume) {
  // On an error the caller's volume is left as it was. The run is declared after the volume so
  // that it ends before the volume is destroyed; on success the device it refers to lives on in
  // the caller's pointer.
  std::unique_ptr<Volume> mounted(new Volume(std::move(device)));
  const ReadRun run(*mounted->device_, true);
  if (run.error()) return run.error();
  if (const int error = ReadLayout(*mounted->device_, mounted->layout_)) return error;
  if (const int error = mounted->fat_.Load(*mounted->device_, mounted->layout_)) return error;
  mounted->CountOwners();
  volume = std::move(mounted);
  return kOk;
}

// Walks the whole tree with a stack of directories and tells the FAT table each start cluster that
// an entry names, once for each entry naming it. Later requests keep the count up with AddOwner
// and DropOwner.
void Volume::CountOwners() {
  std::vector<std::uint32_t> pending = {0};  // directories to read, 0 the root
  // Indexed by cluster number, hence one more than the last cluster: a last cluster of 2848 takes
  // 2849 flags. A directory that two entries name counts two owners but is read once, so a loop in
  // the tree comes to an end.
  std::vector<bool> queued(std::size_t{layout_.LastCluster()} + 1, false);
  while (!pending.empty()) {
    const std::uint32_t cluster = pending.back();
    pending.pop_back();
    Directory directory = NewDirectory();
    if (cluster == 0 ? directory.LoadRoot() : directory.LoadSubdirectory(cluster)) continue;  // damage, met later
    for (std::size_t i = 0; i < directory.SlotCount(); ++i) {
      const std::uint8_t* raw = directory.Slot(i);
      // Nothing after an end mark counts as an entry, while a deleted slot may have live ones
      // behind it.
      if (raw[0] == kEntryEnd) break;
      if (raw[0] == kEntryDeleted) continue;
      const DirEntry entry = DecodeEntry(raw);
      // "." and ".." name clusters that the directory's entry in its parent, or the parent's own,
      // already counts.
      if (entry.IsLongName() || entry.IsVolume() || entry.IsDot() || !fat_.InRange(entry.cluster)) continue;
      fat_.AddOwner(entry.cluster);
      if (entry.IsDirectory() && !queued[entry.cluster]) {
        queued[entry.cluster] = true;
        pending.push_back(entry.cluster);
      }
    }
  }
}

// Loads each directory of the path into found.parent in turn, which ends as the one holding the
// last name. For A, B, C.TXT it loads the root, A and B, finds C.TXT in B, and ancestors holds 0
// and the clusters of A and B. A missing A or B is a path not found, a missing C.TXT a file not
// found.
int Volume::Resolve(const Path& path, Found& found) {
  if (retired_) return kInvalidDiskChange;
  if (const int error = found.parent.LoadRoot()) return error;
  found.ancestors = {0};
  if (path.empty()) {
    found.root = true;
    found.entry = RootEntry();
    return kOk;
  }
  for (std::size_t i = 0;; ++i) {
    const bool last = i + 1 == path.size();
    const int missing = last ? kFileNotFound : kPathNotFound;
    PackedName name;
    if (IsDotName(path[i]) || !PackName(path[i], name)) return missing;
    const std::optional<std::size_t> slot = found.parent.Find(name);
    if (!slot) return missing;
    const DirEntry entry = DecodeEntry(found.parent.Slot(*slot));
    if (last) {
      found.slot = *slot;
      // Only the last entry can be an open file's, since directories are never opened as files;
      // those passed on the way are taken as read.
      found.entry = EntryNow(found.parent.SlotOffset(*slot), entry);
      return kOk;
    }
    if (!entry.IsDirectory()) return kPathNotFound;
    // A directory that holds one of the directories above it (or the root) is damage.
    if (std::find(found.ancestors.begin(), found.ancestors.end(), entry.cluster) != found.ancestors.end())
      return kReadFault;
    found.ancestors.push_back(entry.cluster);
    if (const int error = found.parent.LoadSubdirectory(entry.cluster)) return error;
  }
}

int Volume::OpenDirectory(const Path& path, Directory& directory) {
  Found found(NewDirectory());
  // The last name is meant as a directory too, so its absence is a missing path, not a missing
  // file.
  if (const int error = Resolve(path, found)) return error == kFileNotFound ? kPathNotFound : error;
  if (found.root) {
    directory = std::move(found.parent);
    return kOk;
  }
  if (!found.entry.IsDirectory()) return kPathNotFound;
  const std::uint32_t cluster = found.entry.cluster;
  // Resolve checks the directories it enters but not the last one named, so that check is made
  // here.
  if (std::find(found.ancestors.begin(), found.ancestors.end(), cluster) != found.ancestors.end()) return kReadFault;
  return directory.LoadSubdirectory(cluster);
}

// Opens all but the last name and packs that one. For a single name the rest is an empty path,
// which opens the root. Whether the name exists already is left to the caller.
int Volume::ResolveParent(const Path& path, Directory& parent, PackedName& name) {
  if (path.empty()) return kAccessDenied;
  if (const int error = OpenDirectory(Path(path.begin(), path.end() - 1), parent)) return error;
  if (IsDotName(path.back()) || !PackName(path.back(), name)) return kPathNotFound;
  return kOk;
}

// Null means no file is open there: the map holds weak pointers, and one whose last handle is gone
// locks to null even while it is still listed.
std::shared_ptr<OpenNode> Volume::NodeAt(std::uint64_t entryOffset) const {
  const auto it = nodes_.find(entryOffset);
  return it == nodes_.end() ? nullptr : it->second.lock();
}

DirEntry Volume::EntryNow(std::uint64_t entryOffset, const DirEntry& onDisk) const {
  if (nodes_.empty()) return onDisk;
  const std::shared_ptr<OpenNode> node = NodeAt(entryOffset);
  return node && node->entryPending ? node->entry : onDisk;
}

int Volume::Label(std::string& label) {
  label.clear();
  // Asked here because this request reads the root without Resolve, which asks it for the others.
  if (retired_) return kInvalidDiskChange;
  const ReadRun run(*device_);
  if (run.error()) return run.error();
  Directory root = NewDirectory();
  if (const int error = root.LoadRoot()) return error;
  for (std::size_t i = 0; i < root.SlotCount(); ++i) {
    const std::uint8_t* raw = root.Slot(i);
    if (raw[0] == kEntryEnd) break;
    if (raw[0] == kEntryDeleted) continue;
    const DirEntry entry = DecodeEntry(raw);
    if (entry.IsVolume()) {
      // All 11 bytes of the name field, padding spaces included; the first label found wins.
      label.assign(entry.name.begin(), entry.name.end());
      break;
    }
  }
  return kOk;
}

int Volume::Stat(const Path& path, DirEntry& entry) {
  const ReadRun run(*device_);
  if (run.error()) return run.error();
  Found found(NewDirectory());
  if (const int error = Resolve(path, found)) return error;
  entry = found.entry;
  return kOk;
}

int Volume::List(const Path& path, std::vector<DirEntry>& entries) {
  entries.clear();
  const ReadRun run(*device_);
  if (run.error()) return run.error();
  Directory directory = NewDirectory();
  if (const int error = OpenDirectory(path, directory)) return error;
  for (std::size_t i = 0; i < directory.SlotCount(); ++i) {
    const std::uint8_t* raw = directory.Slot(i);
    if (raw[0] == kEntryEnd) break;
    if (raw[0] == kEntryDeleted) continue;
    const DirEntry entry = DecodeEntry(raw);
    // An open file shows the size and date it has now, even if they have yet to reach the slot
    // just read.
    if (!entry.IsLongName()) entries.push_back(EntryNow(directory.SlotOffset(i), entry));
  }
  return kOk;
}

int Volume::MakeDirectory(const Path& path, Stamp stamp) {
  const EndOfWrites endOfWrites(*device_);
  if (ReadOnly()) return kWriteProtected;
  Directory parent = NewDirectory();
  PackedName name;
  if (const int error = ResolveParent(path, parent, name)) return error;
  if (parent.Find(name)) return kAccessDenied;
  std::size_t slot = 0;
  if (const int error = parent.FreeSlot(slot)) return error;
  // The new directory's cluster: "." and ".." then nothing, written before the FAT links it
  // and before the parent's entry names it.
  const std::uint32_t cluster = fat_.Allocate(0);
  if (!cluster) return kAccessDenied;
  // The whole cluster is written, zeros included, as old data left in it would be read as entries.
  // With 1,024-byte clusters, 2 of the 32 slots are filled and the other 30 read as never used.
  std::vector<std::uint8_t> contents(ClusterBytes(), 0);
  DirEntry dot;
  PackName(".", dot.name);
  dot.attributes = kAttrDirectory;
  dot.time = stamp.time;
  dot.date = stamp.date;
  dot.cluster = static_cast<std::uint16_t>(cluster);
  EncodeEntry(dot, contents.data());
  DirEntry dotDot = dot;
  PackName("..", dotDot.name);
  dotDot.cluster = static_cast<std::uint16_t>(parent.StartCluster());
  EncodeEntry(dotDot, contents.data() + kEntryBytes);
  int error = device_->Write(layout_.ClusterOffset(cluster), contents.data(), contents.size());
  if (!error) error = fat_.Flush(*device_);
  if (error) {
    fat_.Rollback();
    return error;
  }
  DirEntry entry = dot;
  entry.name = name;
  if (const int entryError = parent.WriteSlot(slot, entry)) {
    // The FAT already went out with this cluster in use, so it is marked free and written again;
    // the error answered is still that of the entry.
    fat_.Set(cluster, 0);
    fat_.Flush(*device_);
    return entryError;
  }
  fat_.AddOwner(cluster);
  return kOk;
}

int Volume::RemoveDirectory(const Path& path) {
  const EndOfWrites endOfWrites(*device_);
  if (ReadOnly()) return kWriteProtected;
  if (path.empty()) return kAccessDenied;
  Found found(NewDirectory());
  if (const int error = Resolve(path, found)) return error == kFileNotFound ? kPathNotFound : error;
  if (!found.entry.IsDirectory()) return kPathNotFound;
  if (found.entry.attributes & kAttrReadOnly) return kAccessDenied;
  if (std::find(found.ancestors.begin(), found.ancestors.end(), found.entry.cluster) != found.ancestors.end())
    return kReadFault;
  Directory directory = NewDirectory();
  if (const int error = directory.LoadSubdirectory(found.entry.cluster)) return error;
  // All that can refuse the request comes before the delete below, so a refusal leaves the
  // directory whole.
  if (directory.HoldsEntries()) return kAccessDenied;
  if (const int error = found.parent.DeleteWithLongNames(found.slot)) return error;
  fat_.DropOwner(found.entry.cluster);
  // The second argument is how many clusters of the chain to keep, here none.
  fat_.FreeChain(directory.Clusters(), 0);
  return fat_.Flush(*device_);
}

int Volume::Delete(const Path& path) {
  const EndOfWrites endOfWrites(*device_);
  if (ReadOnly()) return kWriteProtected;
  Found found(NewDirectory());
  if (const int error = Resolve(path, found)) return error;
  if (found.root || found.entry.IsDirectory() || (found.entry.attributes & kAttrReadOnly)) return kAccessDenied;
  if (NodeAt(found.parent.SlotOffset(found.slot))) return kAccessDenied;
  std::vector<std::uint32_t> clusters;
  // A start cluster of 0 is an empty file with no chain. Any other chain is read before the entry
  // goes, so a damaged one stops the request with nothing written.
  if (found.entry.cluster != 0)
    if (const int error = fat_.Chain(found.entry.cluster, clusters)) return error;
  if (const int error = found.parent.DeleteWithLongNames(found.slot)) return error;
  fat_.DropOwner(found.entry.cluster);
  fat_.FreeChain(clusters, 0);
  return fat_.Flush(*device_);
}

int Volume::Rename(const Path& from, const Path& to) {
  const EndOfWrites endOfWrites(*device_);
  if (ReadOnly()) return kWriteProtected;
  Found found(NewDirectory());
  if (const int error = Resolve(from, found)) return error;
  if (found.root) return kAccessDenied;
  Directory target = NewDirectory();
  PackedName name;
  if (const int error = ResolveParent(to, target, name)) return error;
  // This also refuses a rename to the name the entry already has, since the search finds the entry
  // itself.
  if (target.Find(name)) return kAccessDenied;
  // For an open file this holds its pending size and clusters, so they reach the image with the
  // new name.
  DirEntry entry = found.entry;
  entry.name = name;
  entry.caseFlags = 0;
  const std::uint64_t oldOffset = found.parent.SlotOffset(found.slot);
  const bool sameDirectory = target.IsRoot() == found.parent.IsRoot() && target.StartCluster() == found.parent.StartCluster();
  if (sameDirectory) {
    // The long names go first: stopped half-way, the entry keeps its old name alone.
    if (const int error = found.parent.DeleteLongNames(found.slot)) return error;
    if (const int error = found.parent.WriteSlot(found.slot, entry)) return error;
    if (const std::shared_ptr<OpenNode> node = NodeAt(oldOffset)) {
      node->entry.name = name;
      node->entry.caseFlags = 0;
    }
    return kOk;
  }
  // Moved this way, a directory would keep a ".." entry naming its old parent.
  if (entry.IsDirectory()) return kAccessDenied;
  std::size_t slot = 0;
  if (const int error = target.FreeSlot(slot)) return error;
  // Written before the old entry is deleted: a stop in between leaves the file under both names
  // rather than under none.
  if (const int error = target.WriteSlot(slot, entry)) return error;
  const std::uint64_t newOffset = target.SlotOffset(slot);
  if (const std::shared_ptr<OpenNode> node = NodeAt(oldOffset)) {
    // The open file is listed under its new offset before the old entry goes, so its close writes
    // to the new slot even if that delete fails.
    nodes_.erase(oldOffset);
    node->entryOffset = newOffset;
    node->entry.name = name;
    node->entry.caseFlags = 0;
    nodes_[newOffset] = node;
  }
  return found.parent.DeleteWithLongNames(found.slot);
}

int Volume::SetEntryDateTime(const Path& path, Stamp stamp) {
  const EndOfWrites endOfWrites(*device_);
  if (ReadOnly()) return kWriteProtected;
  Found found(NewDirectory());
  if (const int error = Resolve(path, found)) return error;
  if (found.root) return kOk;
  DirEntry entry = found.entry;
  entry.date = stamp.date;
  entry.time = stamp.time;
  if (const int error = found.parent.WriteSlot(found.slot, entry)) return error;
  // Without this the open file would keep the old stamp, and a pending entry would put it back at
  // the close.
  if (const std::shared_ptr<OpenNode> node = NodeAt(found.parent.SlotOffset(found.slot))) {
    node->entry.date = stamp.date;
    node->entry.time = stamp.time;
  }
  return kOk;
}

int Volume::Locate(const Path& path, std::uint64_t& entryOffset) {
  const ReadRun run(*device_);
  if (run.error()) return run.error();
  Found found(NewDirectory());
  if (const int error = Resolve(path, found)) return error;
  // 0 cannot be mistaken for a file's place, as the image starts with the boot sector.
  entryOffset = found.root ? 0 : found.parent.SlotOffset(found.slot);
  return kOk;
}

int Volume::SetAttributes(const Path& path, std::uint8_t attributes) {
  const EndOfWrites endOfWrites(*device_);
  if (ReadOnly()) return kWriteProtected;
  Found found(NewDirectory());
  if (const int error = Resolve(path, found)) return error;
  // The exclusive or leaves the bits that differ. From 0x20 to 0x21 only 0x01 differs and passes;
  // from 0x20 to 0x30 it is 0x10, the directory bit, and is refused. For a directory the caller
  // must therefore pass that bit as well.
  if (found.root || ((attributes ^ found.entry.attributes) & (kAttrVolume | kAttrDirectory))) return kAccessDenied;
  DirEntry entry = found.entry;
  entry.attributes = attributes;
  if (const int error = found.parent.WriteSlot(found.slot, entry)) return error;
  if (const std::shared_ptr<OpenNode> node = NodeAt(found.parent.SlotOffset(found.slot))) node->entry.attributes = attributes;
  return kOk;
}

}  // namespace platform::fat
