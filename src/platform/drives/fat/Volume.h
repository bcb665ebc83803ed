#pragma once
// A mounted FAT12 or FAT16 file system on an image, read and written in place.
//
// Paths are lists of 8.3 names from the root (no drive, no "." or ".."), in code page 437;
// small letters are taken as capitals. Every request answers a DOS error code (FatErrors.h)
// and has reached the image before it returns, but for the directory entry of a file
// written or dated through a handle: that follows when the handle is closed, as DOS writes
// it, after the data and the FAT that links it (a stop before leaves the entry as it was
// and the new clusters lost, for a disk check to find). The FAT is kept in
// memory and written to every copy within the request that changed it (each run of changed
// sectors at once); the directories are kept as read (SectorCache.h), every write going to
// the image first, and forgotten when another program changed the image. Writes go in
// the order that keeps the disk consistent if they stop half-way: the data, then the FAT,
// then the directory entry; a delete or truncation clears the entry before it frees the
// clusters. A damaged file system (a chain that loops, leaves the disk or merges into
// another, a directory that holds itself) answers a read fault or a sector not found where
// the damage is met, and nothing is written on account of it.
//
// Long-name entries written by other systems stay as they are; they go with their short
// entry when it is deleted, renamed or moved. New entries get short names only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/drives/fat/Directory.h"
#include "platform/drives/fat/DirectoryEntry.h"
#include "platform/drives/fat/FatTable.h"
#include "platform/drives/fat/Geometry.h"
#include "platform/drives/fat/ImageDevice.h"
#include "platform/drives/fat/SectorCache.h"

namespace platform::fat {

using Path = std::vector<std::string>;

// A DOS packed date and time for what a request writes.
struct Stamp {
  std::uint16_t date = 0x21;  // 1980-01-01
  std::uint16_t time = 0;
};

struct OpenNode;

// An open file. Several may name one file: they share its size and clusters.
class File {
 public:
  bool IsOpen() const { return node_ != nullptr; }
  std::uint32_t Size() const;
  const DirEntry& Entry() const;
  bool Writable() const { return writable_; }

 private:
  friend class Volume;
  std::shared_ptr<OpenNode> node_;
  bool writable_ = false;
};

class Volume {
 public:
  // kOk with the volume, or the error of the boot sector or the FAT (kGeneralFailure for an
  // image that holds no FAT file system, kSectorNotFound for one cut short before its FAT).
  static int Mount(std::unique_ptr<ImageDevice> device, std::unique_ptr<Volume>& volume);

  const Layout& layout() const { return layout_; }
  ImageDevice& device() { return *device_; }
  bool ReadOnly() const { return device_->ReadOnly(); }
  std::uint32_t FreeClusters() const { return fat_.FreeCount(); }
  std::uint32_t TotalClusters() const { return layout_.clusterCount; }
  std::uint32_t ClusterBytes() const { return layout_.ClusterBytes(); }
  // The volume label of the root directory ("" when there is none), as "NAME    EXT".
  int Label(std::string& label);
  // Makes everything written durable on the host.
  int Sync() { return device_->Sync(); }
  // Whether another program changed the image since the last look (see ImageDevice).
  bool ChangedOutside() { return device_->ChangedOutside(); }
  // The medium under the volume has changed: every request from now on, on paths and on
  // open files alike, answers kInvalidDiskChange.
  void Retire() { retired_ = true; }
  bool Retired() const { return retired_; }

  // The entry a path names; the root answers a directory entry of its own.
  int Stat(const Path& path, DirEntry& entry);
  // The live short entries of a directory in disk order ("." and ".." of a subdirectory
  // and the root's volume label among them).
  int List(const Path& directory, std::vector<DirEntry>& entries);

  // kAccessDenied when the name exists or the root directory (or the disk) is full;
  // kPathNotFound for a name that is no valid 8.3 name or a missing parent.
  int MakeDirectory(const Path& path, Stamp stamp);
  // kPathNotFound when it is not a directory, kAccessDenied for the root, a read-only or a
  // non-empty directory.
  int RemoveDirectory(const Path& path);
  // kAccessDenied for a directory, a read-only or an open file.
  int Delete(const Path& path);
  // A file or directory renamed within its directory, or a file moved to another one;
  // kAccessDenied when the new name exists or a directory would move.
  int Rename(const Path& from, const Path& to);
  // kAccessDenied when the volume or directory bit would change.
  int SetAttributes(const Path& path, std::uint8_t attributes);
  // The date and time of an entry (a directory's too; the root has none to keep).
  int SetEntryDateTime(const Path& path, Stamp stamp);
  // Where the entry a path names lies in the image (0 for the root): one file, one place.
  int Locate(const Path& path, std::uint64_t& entryOffset);

  // Opens an existing file; kAccessDenied for a directory, or for writing a read-only file.
  int Open(const Path& path, bool forWriting, File& file);
  // Creates a file, or empties an existing one, and opens it for reading and writing;
  // attributes get the archive bit. kAccessDenied for a directory, a read-only or open
  // file, the volume or directory bit, a full root directory or no cluster for a
  // directory that must grow.
  int Create(const Path& path, std::uint8_t attributes, Stamp stamp, File& file);
  // Up to count bytes from offset; fewer at the end of the file.
  int Read(File& file, std::uint64_t offset, void* buffer, std::size_t count, std::size_t& got);
  // Writes count bytes at offset (a gap past the end is filled with zeros). A full disk is
  // a short write: kOk with written < count, only whole clusters that could be had used.
  int Write(File& file, std::uint64_t offset, const void* buffer, std::size_t count, std::size_t& written, Stamp stamp);
  // Cuts the file at size, or lengthens it with zeros (as far as the disk allows).
  int Resize(File& file, std::uint32_t size, Stamp stamp);
  // A file's new size and date are held with its handles and reach its directory entry
  // when a handle is closed (the requests on paths answer them meanwhile); Close answers
  // the error of that write (kInvalidDiskChange once the medium changed).
  int SetDateTime(File& file, Stamp stamp);
  int Close(File& file);

 private:
  struct Found;
  class EndOfWrites;
  class ReadRun;
  explicit Volume(std::unique_ptr<ImageDevice> device);
  void CountOwners();
  int Resolve(const Path& path, Found& found);
  int ResolveParent(const Path& path, Directory& parent, PackedName& name);
  int OpenDirectory(const Path& path, Directory& directory);
  std::shared_ptr<OpenNode> NodeAt(std::uint64_t entryOffset) const;
  // The entry at that place as the requests see it: an open file's, while its new size or
  // date has yet to reach the image.
  DirEntry EntryNow(std::uint64_t entryOffset, const DirEntry& onDisk) const;
  int WriteEntry(OpenNode& node);
  int PlaceOwedEntries(ImageDevice& device, const std::vector<SectorCache::OwedWrite>& owed);
  int WriteData(const std::vector<std::uint32_t>& clusters, std::uint64_t offset, const std::uint8_t* data,
                std::size_t count);
  Directory NewDirectory() { return Directory(*device_, layout_, fat_); }

  std::unique_ptr<SectorCache> device_;
  Layout layout_;
  FatTable fat_;
  std::map<std::uint64_t, std::weak_ptr<OpenNode>> nodes_;  // open files by their entry's offset
  bool retired_ = false;
};

// The run of reads of the request it lives in (ImageDevice::BeginReads), ended however
// the request returns; error() is the run's own answer, which the request answers first.
class Volume::ReadRun {
 public:
  explicit ReadRun(ImageDevice& device, bool fresh = false) : device_(device), error_(device.BeginReads(fresh)) {}
  ~ReadRun() { device_.EndReads(); }
  ReadRun(const ReadRun&) = delete;
  ReadRun& operator=(const ReadRun&) = delete;
  int error() const { return error_; }

 private:
  ImageDevice& device_;
  int error_;
};

}  // namespace platform::fat
