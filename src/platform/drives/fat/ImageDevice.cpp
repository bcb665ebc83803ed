#include "platform/drives/fat/ImageDevice.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "platform/drives/FileInUse.h"
#include "platform/drives/fat/FatErrors.h"

namespace platform::fat {

namespace {

bool InRange(std::uint64_t offset, std::size_t count, std::uint64_t size) {
  // Compares by subtraction because offset + count could overflow. With size 1024, offset 1000
  // allows 24 bytes but not 25, and offset 1024 allows only an empty transfer.
  return offset <= size && count <= size - offset;
}

bool CannotWrite(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The size of an open image (a regular file or a block device), or -1 for anything else.
off_t ImageSize(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISBLK(info.st_mode))) return -1;
  // Seeking to the end also gives the size of a block device, for which st_size does not. The
  // moved file position does not matter, as all transfers pass their own offset.
  return lseek(fd, 0, SEEK_END);
}

}  // namespace

// Owns one open descriptor and closes it when the last image sharing it is gone. Copying is
// forbidden, since two owners would close the same number twice.
struct ImageFile::Descriptor {
  explicit Descriptor(int descriptor) : fd(descriptor) {}
  ~Descriptor() { close(fd); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
};

namespace {

int OpenError(int error) { return error == ENOENT || error == ENOTDIR ? kNotReady : kGeneralFailure; }

}  // namespace

// Opens an existing image, falling back to read-only where the host denies writing. A block device
// is opened exclusively and only once; further opens share the descriptor held in claims. The
// device argument is set only on success.
int ImageFile::Open(const std::string& path, bool readOnly, std::unique_ptr<ImageDevice>& device) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return OpenError(errno);
  const bool block = S_ISBLK(info.st_mode);
  // The block devices this program holds, by device number: read-only or not, and the
  // descriptor while anything still uses it.
  struct Claim {
    std::weak_ptr<Descriptor> descriptor;
    bool readOnly = false;
  };
  static std::map<dev_t, Claim> claims;
  if (block) {
    Claim& claim = claims[info.st_rdev];
    // A second exclusive open of the same device would fail, so the held descriptor is reused.
    // Once its last user is gone the lock fails and the device is opened afresh.
    if (std::shared_ptr<Descriptor> held = claim.descriptor.lock()) {
      const off_t size = ImageSize(held->fd);
      if (size < 0) return kGeneralFailure;
      // A device first claimed read-only stays so for later users, even if they ask to write,
      // because they share its descriptor.
      device.reset(new ImageFile(std::move(held), path, static_cast<std::uint64_t>(size), readOnly || claim.readOnly));
      return kOk;
    }
  }
  // On Linux, O_EXCL without O_CREAT makes opening a block device fail while the system uses it,
  // for example when it is mounted.
  const int exclusive = block ? O_EXCL : 0;
  int fd = readOnly ? -1 : ::open(path.c_str(), O_RDWR | O_CLOEXEC | exclusive);
  if (fd < 0 && (readOnly || CannotWrite(errno))) {
    readOnly = true;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | exclusive);
  }
  if (fd < 0) return OpenError(errno);
  // From here on the shared owner closes the descriptor on every early return.
  auto descriptor = std::make_shared<Descriptor>(fd);
  const off_t size = ImageSize(fd);
  if (size < 0) return kGeneralFailure;
  struct stat opened;
  if (fstat(fd, &opened) != 0 || S_ISBLK(opened.st_mode) != block || (block && opened.st_rdev != info.st_rdev))
    return kGeneralFailure;  // something else took the path's place meanwhile
  if (block) {
    int deviceReadOnly = 0;
    // A block device can be flagged read-only although opening it for writing succeeded, so the
    // kernel is asked as well.
    if (ioctl(fd, BLKROGET, &deviceReadOnly) == 0 && deviceReadOnly) readOnly = true;
    // The claim has to be recorded before the descriptor is moved into the image below, which
    // leaves the local pointer empty.
    claims[info.st_rdev] = Claim{descriptor, readOnly};
  }
  device.reset(new ImageFile(std::move(descriptor), path, static_cast<std::uint64_t>(size), readOnly));
  return kOk;
}

int ImageFile::Create(const std::string& path, std::uint64_t size, std::unique_ptr<ImageDevice>& device) {
  // Never through a link: a link planted at the name would have its target emptied.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return CannotWrite(errno) ? kWriteProtected : kWriteFault;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ftruncate(fd, 0) != 0 ||
      ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    return kWriteFault;
  }
  device.reset(new ImageFile(std::make_shared<Descriptor>(fd), path, size, false));
  return kOk;
}

ImageFile::ImageFile(std::shared_ptr<Descriptor> descriptor, std::string path, std::uint64_t size, bool readOnly)
    : descriptor_(std::move(descriptor)), fd_(descriptor_->fd), path_(std::move(path)), size_(size), readOnly_(readOnly) {
  struct stat info;
  readLocks_ = fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  runLocks_ = !readOnly_ && readLocks_;
  IdentityOf(false, known_);
}

ImageFile::~ImageFile() = default;

// Describes either the file now found at the path or the one held open; the two differ when the
// path has been replaced.
bool ImageFile::IdentityOf(bool ofPath, Identity& identity) const {
  struct stat info;
  if ((ofPath ? stat(path_.c_str(), &info) : fstat(fd_, &info)) != 0) return false;
  identity.device = info.st_dev;
  identity.inode = info.st_ino;
  identity.size = static_cast<std::uint64_t>(info.st_size);
  identity.modified = std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
  identity.changed = std::int64_t{info.st_ctim.tv_sec} * 1000000000 + info.st_ctim.tv_nsec;
  return true;
}

// The look holds the lock shared (unless a run of ours holds it already), so that it does
// not see another instance's run half done; a look that cannot have it takes the image
// for changed.
bool ImageFile::ChangedOutside() {
  EndWrites();
  const bool locking = held_ == Held::kNone;
  if (locking && !TakeRunLock(Held::kShared)) return true;
  Identity atPath;
  bool changed = true;
  if (IdentityOf(true, atPath) && atPath.device == known_.device && atPath.inode == known_.inode) {
    // The path names the open file: its stat is the open file's.
    changed = outside_ || atPath != known_;
    outside_ = false;
    known_ = atPath;
  }  // else gone, or another file in its place
  if (locking) ReleaseRunLock();
  return changed;
}

void ImageFile::EndWrites() {
  if (!writing_) return;
  writing_ = false;
  IdentityOf(false, known_);
  EndRunLock();
}

// After a run of writes: the lock goes, or turns shared again (on our own open this always
// succeeds at once) for the run of reads it came within.
void ImageFile::EndRunLock() {
  if (reading_ > 0 && held_ == Held::kExclusive) {
    TakeRunLock(Held::kShared);
  } else if (reading_ == 0) {
    ReleaseRunLock();
  }
}

int ImageFile::BeginReads(bool fresh) {
  if (reading_++ > 0 || writing_ || placing_ || held_ != Held::kNone) return kOk;
  if (!TakeRunLock(Held::kShared)) {
    outside_ = true;
    return kInvalidDiskChange;
  }
  Identity now;
  if (!fresh && (outside_ || !IdentityOf(false, now) || now != known_)) {
    outside_ = true;
    return kInvalidDiskChange;
  }
  return kOk;
}

void ImageFile::EndReads() {
  if (reading_ > 0 && --reading_ == 0 && !writing_ && !placing_ && held_ == Held::kShared) ReleaseRunLock();
}

// The run's lock, waited for while another instance's run holds it, up to the bound; false
// when it is still held then. Where no lock is kept, runs go on without, as before. A
// shared lock of ours that is to become exclusive is let go when it cannot at once: two
// instances that both read would otherwise wait for each other.
bool ImageFile::TakeRunLock(Held kind) {
  const bool shared = kind == Held::kShared;
  if (!(shared ? readLocks_ : runLocks_)) return true;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunLockWaitMilliseconds);
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    const drives::InUseMark mark = shared ? drives::MarkBytesShared(fd_, kRunLockByte, 1)
                                          : drives::MarkBytesInUse(fd_, kRunLockByte, 1);
    if (mark == drives::InUseMark::kTaken) {
      held_ = kind;
      return true;
    }
    if (mark == drives::InUseMark::kNotKept) {
      runLocks_ = readLocks_ = false;
      held_ = Held::kNone;
      return true;
    }
    if (held_ == Held::kShared && !shared) ReleaseRunLock();
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(16));
  }
}

void ImageFile::ReleaseRunLock() {
  if (held_ == Held::kNone) return;
  held_ = Held::kNone;
  drives::ReleaseMark(fd_, kRunLockByte, 1);
}

int ImageFile::Read(std::uint64_t offset, void* buffer, std::size_t count) {
  if (!InRange(offset, count, size_)) return kSectorNotFound;
  auto* out = static_cast<char*>(buffer);
  while (count > 0) {
    // pread may deliver less than asked or be interrupted by a signal, so the loop goes on until
    // the full count has arrived.
    const ssize_t got = pread(fd_, out, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return kReadFault;
    if (got == 0) return kSectorNotFound;  // the file shrank beneath us
    out += got;
    offset += static_cast<std::uint64_t>(got);
    count -= static_cast<std::size_t>(got);
  }
  return kOk;
}

// What another program wrote since our last look or run of writes stays an outside change,
// and this run is refused before it writes anything: what it would write was worked out
// from what the image held before (a FAT in memory that no longer is the disk's). Our own
// writes are known from the file's identity when the run ends. The check and the writes
// are done under the run's lock, so that another instance's run cannot come between them.
int ImageFile::BeginWrites() {
  if (writing_) return kOk;
  if (outside_) return kInvalidDiskChange;  // until a look has seen the change
  Identity before;
  if (!TakeRunLock(Held::kExclusive) || !IdentityOf(false, before) || before != known_) {
    EndRunLock();
    outside_ = true;
    return kInvalidDiskChange;
  }
  writing_ = true;
  return kOk;
}

int ImageFile::Write(std::uint64_t offset, const void* buffer, std::size_t count) {
  if (readOnly_) return kWriteProtected;
  if (!InRange(offset, count, size_)) return kSectorNotFound;
  if (!placing_)
    if (const int error = BeginWrites()) return error;
  const auto* in = static_cast<const char*>(buffer);
  int error = kOk;
  while (count > 0) {
    const ssize_t put = pwrite(fd_, in, count, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      error = put < 0 && CannotWrite(errno) ? kWriteProtected : kWriteFault;
      break;
    }
    in += put;
    offset += static_cast<std::uint64_t>(put);
    count -= static_cast<std::size_t>(put);
  }
  return error;
}

int ImageFile::PlaceAfterChange(const std::function<int(ImageDevice& device)>& place) {
  if (readOnly_) return kWriteProtected;
  EndWrites();
  if (!TakeRunLock(Held::kExclusive)) return kInvalidDiskChange;
  placing_ = true;
  const int error = place(*this);
  placing_ = false;
  EndRunLock();
  return error;
}

// The next run of data from `from` on: [start, stop). False when only holes are left. A
// file system that cannot tell its holes has data throughout.
bool ImageFile::NextData(std::uint64_t from, std::uint64_t& start, std::uint64_t& stop) const {
  const off_t data = lseek(fd_, static_cast<off_t>(from), SEEK_DATA);
  if (data < 0 && errno == ENXIO) return false;
  start = data < 0 ? from : static_cast<std::uint64_t>(data);
  const off_t hole = data < 0 ? -1 : lseek(fd_, data, SEEK_HOLE);
  stop = hole < 0 ? size_ : std::min<std::uint64_t>(static_cast<std::uint64_t>(hole), size_);
  return start < size_;
}

// Copies from start towards stop in the kernel, as far as it goes; start tells how far. False
// where it cannot (another file system, a device) or failed: the rest goes through memory,
// which also tells a fault of the source from one of this image.
bool ImageFile::CopyInKernel(ImageFile& source, std::uint64_t& start, std::uint64_t stop) {
  while (start < stop) {
    loff_t in = static_cast<loff_t>(start), out = in;
    const ssize_t copied = copy_file_range(source.fd_, &in, fd_, &out, stop - start, 0);
    if (copied < 0 && errno == EINTR) continue;
    if (copied <= 0) return false;
    start += static_cast<std::uint64_t>(copied);
  }
  return true;
}

int ImageFile::CopyFrom(ImageFile& source, bool holesReadZero) {
  if (readOnly_) return kWriteProtected;
  if (source.size_ != size_) return kSectorNotFound;
  if (const int error = BeginWrites()) return error;
  constexpr std::size_t kStep = 1 << 20;
  std::vector<std::uint8_t> buffer;
  bool inKernel = true;
  std::uint64_t start = 0, stop = size_;
  for (std::uint64_t at = 0; at < size_; at = stop) {
    // All of it onto a device, which holds what it held before where it is not written.
    if (holesReadZero && !source.NextData(at, start, stop)) break;
    inKernel = inKernel && CopyInKernel(source, start, stop);
    while (start < stop) {
      const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kStep, stop - start));
      buffer.resize(std::max(buffer.size(), count));
      if (source.Read(start, buffer.data(), count) != kOk) return kReadFault;
      if (const int error = Write(start, buffer.data(), count)) return error;
      start += count;
    }
  }
  // A source cut short meanwhile reads as holes to its old end: no whole copy.
  struct stat info;
  if (fstat(source.fd_, &info) != 0 || (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) < size_))
    return kReadFault;
  return kOk;
}

int ImageFile::Sync() {
  if (readOnly_) return kOk;
  // EINVAL means that the descriptor does not support syncing, which is not counted as a write
  // fault.
  return fdatasync(fd_) == 0 || errno == EINVAL ? kOk : kWriteFault;
}

int WindowDevice::Read(std::uint64_t offset, void* buffer, std::size_t count) {
  // The offset is checked against the window before being shifted to its place on the disk; the
  // disk's own check would let a request run into whatever lies beside the window.
  if (!InRange(offset, count, size_)) return kSectorNotFound;
  return disk_->device().Read(offset_ + offset, buffer, count);
}

int WindowDevice::Write(std::uint64_t offset, const void* buffer, std::size_t count) {
  if (ReadOnly()) return kWriteProtected;
  if (!InRange(offset, count, size_)) return kSectorNotFound;
  if (disk_->Changes() != seen_ && !placing_) return kInvalidDiskChange;  // until this window's own look
  return disk_->device().Write(offset_ + offset, buffer, count);
}

int WindowDevice::PlaceAfterChange(const std::function<int(ImageDevice& device)>& place) {
  return disk_->device().PlaceAfterChange([&](ImageDevice&) {
    placing_ = true;
    const int error = place(*this);
    placing_ = false;
    return error;
  });
}

int WindowDevice::BeginReads(bool fresh) {
  const int error = disk_->device().BeginReads(fresh);
  if (!error && !fresh && disk_->Changes() != seen_) return kInvalidDiskChange;
  return error;
}

bool WindowDevice::ChangedOutside() {
  const std::uint64_t changes = disk_->Look();
  // Each window remembers the value it saw last, so a new value is reported once to that window.
  const bool changed = changes != seen_;
  seen_ = changes;
  return changed;
}

int MemoryImage::Read(std::uint64_t offset, void* buffer, std::size_t count) {
  if (!InRange(offset, count, bytes_.size())) return kSectorNotFound;
  // An empty transfer skips memcpy, whose pointers must be valid even for zero bytes.
  if (count) std::memcpy(buffer, bytes_.data() + offset, count);
  return kOk;
}

int MemoryImage::Write(std::uint64_t offset, const void* buffer, std::size_t count) {
  if (readOnly_) return kWriteProtected;
  if (!InRange(offset, count, bytes_.size())) return kSectorNotFound;
  if (count) std::memcpy(bytes_.data() + offset, buffer, count);
  return kOk;
}

}  // namespace platform::fat
