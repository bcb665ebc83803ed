#pragma once
// The medium under a FAT volume: a run of bytes read and written at byte offsets, as an
// image file (or a block device) on the host, or in memory for tests. Nothing is cached
// here: a write has reached the file when it returns. A range past the end of the image is
// a sector that is not there; the image never grows by a write.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::fat {

class ImageDevice {
 public:
  virtual ~ImageDevice() = default;
  virtual std::uint64_t Size() const = 0;
  virtual bool ReadOnly() const = 0;
  // kOk, kSectorNotFound for a range past the end, kReadFault / kWriteFault for a host
  // failure, kWriteProtected for a write to a read-only image.
  virtual int Read(std::uint64_t offset, void* buffer, std::size_t count) = 0;
  virtual int Write(std::uint64_t offset, const void* buffer, std::size_t count) = 0;
  // Makes what was written durable (fdatasync for a file).
  virtual int Sync() = 0;
  // Whether something other than this device changed the image (or put another file in
  // its place) since the last look: a mounted volume must then be read afresh.
  virtual bool ChangedOutside() = 0;
  // Ends a run of writes (one request's): what they changed is this program's own, no
  // outside change for the next look. The first write of a run checks that nothing else
  // changed the image since the last look or run.
  virtual void EndWrites() {}
  // Runs place, which reads and writes through the device it is given, as a run of its
  // own that no outside change refuses: for writes that place calls safe on what it reads
  // of the image there and then. Where runs are locked it holds the lock throughout; an
  // outside change found before stays one for the next look, and what place writes is not
  // taken as this program's own (the next look sees the image changed). Not within a run.
  virtual int PlaceAfterChange(const std::function<int(ImageDevice& device)>& place) { return place(*this); }
  // Begins a run of reads (one request's), ended by EndReads: where runs are locked, it
  // waits for another instance's run of writes as a run of writes does and holds a shared
  // lock to its end, so that no such run comes between its reads. It checks that nothing
  // else changed the image since the last look or run: kInvalidDiskChange when something
  // did (the volume in memory is no longer the disk's; so until a look has seen it) or the
  // lock could not be had. A fresh run (one that reads the volume anew) takes the image as
  // it finds it. Runs nest; within a run of writes of our own they add nothing.
  virtual int BeginReads(bool fresh) {
    (void)fresh;
    return 0;
  }
  virtual void EndReads() {}
};

// An image file or a block device. Open answers kNotReady for a missing file and opens a
// file without write permission (or when asked) read-only. A block device is opened with
// O_EXCL, so that the host's kernel refuses one that is mounted (kGeneralFailure) and nobody
// mounts it while we hold it; one the device itself write-protects (BLKROGET) is read-only.
// Within this program a device is claimed once: later opens share the first one's claim.
class ImageFile final : public ImageDevice {
 public:
  static int Open(const std::string& path, bool readOnly, std::unique_ptr<ImageDevice>& device);
  // Makes (or replaces the contents of) a regular file of exactly size bytes, all zero.
  static int Create(const std::string& path, std::uint64_t size, std::unique_ptr<ImageDevice>& device);
  ~ImageFile() override;

  std::uint64_t Size() const override { return size_; }
  bool ReadOnly() const override { return readOnly_; }
  int Read(std::uint64_t offset, void* buffer, std::size_t count) override;
  int Write(std::uint64_t offset, const void* buffer, std::size_t count) override;
  int Sync() override;
  // Writes the whole of source (of this one's size) over this image. In the host's kernel
  // where it can (copy_file_range: the blocks shared on a file system that can), else through
  // memory. With holesReadZero (this is a new file, zero throughout) only the source's data
  // is written and its holes stay holes here. kReadFault when the source cannot be read
  // whole, the write's errors as Write's.
  int CopyFrom(ImageFile& source, bool holesReadZero);
  // A look at the file's identity, size and modification and change times: one stat of
  // the path, the open file's own when the path still names it. A run of writes is
  // checked against the last look before its first write (one fstat) and notes the
  // identity its changes gave the file when it ends (one more), so that a change by
  // another program before or after the run is seen, but our own is not. A run that
  // finds such a change before its first write writes nothing: each of its writes answers
  // kInvalidDiskChange until a look has seen the change (and the volume is read afresh).
  //
  // Other instances of this program on the same image file are kept apart: a run holds an
  // open-file-description lock on the byte kRunLockByte of the image's own open
  // (drives/FileInUse) from before its check to after its last look at the new identity,
  // so that the run of another instance starts only after it and sees its change. A run
  // waits for the lock as long as kRunLockWaitMilliseconds, then is refused as for a
  // change (the other instance is changing the image). A read-only image, a block device
  // (opened exclusively) and a file system that keeps no locks take none, as before.
  //
  // A run of reads, and a look, hold the same byte's lock shared (a read-only image's
  // too), so that they wait for another instance's run of writes to end and then see its
  // change whole. Our own runs share one open: a run of writes within a run of reads
  // turns its lock exclusive (letting it go first when another instance reads too, the
  // check finding any change that came between), and back to shared when it ends.
  bool ChangedOutside() override;
  void EndWrites() override;
  int PlaceAfterChange(const std::function<int(ImageDevice& device)>& place) override;
  int BeginReads(bool fresh) override;
  void EndReads() override;

  // Far past the end of any image, and just below the temporaries' marks (drives/image/
  // ImageMarks.h: 2^62 plus an entry's offset), so that it meets none of them.
  static constexpr std::uint64_t kRunLockByte = (std::uint64_t{1} << 62) - 1;
  static constexpr int kRunLockWaitMilliseconds = 10000;

 private:
  struct Identity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified = 0, changed = 0;  // nanoseconds
    bool operator==(const Identity&) const = default;
  };
  struct Descriptor;
  ImageFile(std::shared_ptr<Descriptor> descriptor, std::string path, std::uint64_t size, bool readOnly);
  bool IdentityOf(bool ofPath, Identity& identity) const;
  int BeginWrites();
  enum class Held { kNone, kShared, kExclusive };
  bool TakeRunLock(Held kind);
  void EndRunLock();
  void ReleaseRunLock();
  bool NextData(std::uint64_t from, std::uint64_t& start, std::uint64_t& stop) const;
  bool CopyInKernel(ImageFile& source, std::uint64_t& start, std::uint64_t stop);
  std::shared_ptr<Descriptor> descriptor_;
  int fd_;
  std::string path_;
  std::uint64_t size_;
  bool readOnly_;
  Identity known_;
  bool outside_ = false;  // changed by another program before one of our writes
  bool writing_ = false;  // a run of writes has begun and not ended
  bool runLocks_;         // runs of writes are locked (a writable regular file, locks kept)
  bool readLocks_;        // runs of reads are locked (a regular file, locks kept)
  Held held_ = Held::kNone;  // the lock the runs that go on hold
  int reading_ = 0;          // runs of reads begun and not ended
  bool placing_ = false;    // within PlaceAfterChange: writes go through unchecked
};

// A run of bytes of a larger device (a partition of a hard-disk image), from offset for size
// bytes. Several windows may share one disk: the disk's outside changes are counted, so that
// each window sees every one of them once, whichever window looked first. A window that has
// not yet seen a change another window's look found takes no writes (kInvalidDiskChange):
// its volume's FAT and directories may no longer be the disk's.
class SharedDisk {
 public:
  explicit SharedDisk(std::unique_ptr<ImageDevice> device) : device_(std::move(device)) {}
  ImageDevice& device() { return *device_; }
  // Looks at the disk and answers how many looks so far found it changed outside.
  std::uint64_t Look() {
    if (device_->ChangedOutside()) ++changes_;
    return changes_;
  }
  std::uint64_t Changes() const { return changes_; }

 private:
  std::unique_ptr<ImageDevice> device_;
  std::uint64_t changes_ = 0;
};

class WindowDevice final : public ImageDevice {
 public:
  WindowDevice(std::shared_ptr<SharedDisk> disk, std::uint64_t offset, std::uint64_t size)
      : disk_(std::move(disk)), offset_(offset), size_(size), seen_(disk_->Changes()) {}
  std::uint64_t Size() const override { return size_; }
  bool ReadOnly() const override { return disk_->device().ReadOnly(); }
  int Read(std::uint64_t offset, void* buffer, std::size_t count) override;
  int Write(std::uint64_t offset, const void* buffer, std::size_t count) override;
  int Sync() override { return disk_->device().Sync(); }
  bool ChangedOutside() override;
  void EndWrites() override { disk_->device().EndWrites(); }
  int PlaceAfterChange(const std::function<int(ImageDevice& device)>& place) override;
  // Refused too while this window has not seen a change another window's look found.
  int BeginReads(bool fresh) override;
  void EndReads() override { disk_->device().EndReads(); }
  std::uint64_t Offset() const { return offset_; }

 private:
  std::shared_ptr<SharedDisk> disk_;
  std::uint64_t offset_, size_, seen_;
  bool placing_ = false;
};

// An image held in memory (tests, fuzzing).
class MemoryImage final : public ImageDevice {
 public:
  explicit MemoryImage(std::vector<std::uint8_t> bytes, bool readOnly = false)
      : bytes_(std::move(bytes)), readOnly_(readOnly) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool ReadOnly() const override { return readOnly_; }
  int Read(std::uint64_t offset, void* buffer, std::size_t count) override;
  int Write(std::uint64_t offset, const void* buffer, std::size_t count) override;
  int Sync() override { return 0; }
  bool ChangedOutside() override { return false; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  bool readOnly_;
};

}  // namespace platform::fat
