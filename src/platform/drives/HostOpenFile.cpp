#include "platform/drives/HostOpenFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>

#include "platform/drives/DosTime.h"
#include "platform/drives/ErrnoToDos.h"
#include "platform/drives/HostDirectoryMedium.h"

namespace platform::drives {

namespace {

constexpr std::size_t kCopyRangeStep = std::size_t{1} << 30;  // one host call moves at most this

bool DiskFull(int hostErrno) { return hostErrno == ENOSPC || hostErrno == EFBIG || hostErrno == EDQUOT; }

}  // namespace

HostOpenFile::HostOpenFile(int fd, std::shared_ptr<HostDirectoryMedium> medium, const struct ::stat* opened)
    : fd_(fd), medium_(std::move(medium)) {
  if (opened) opened_ = *opened;
}

HostOpenFile::~HostOpenFile() {
  if (fd_ >= 0) close(fd_);
}

bool HostOpenFile::AtTheEndAsOpened() const {
  return onlyRead_ && opened_ && opened_->st_size > 0 && readFromStart_ == static_cast<std::uint64_t>(opened_->st_size);
}

int HostOpenFile::Read(void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  if (std::exchange(copyMetTheEnd_, false) && AtTheEndAsOpened()) return kOk;
  while (got < count) {
    const ssize_t n = read(fd_, static_cast<char*>(buffer) + got, count - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return HostErrorCode(errno, false);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    readFromStart_ += static_cast<std::uint64_t>(n);
    // A read that stops short exactly where the file as opened ends, in a handle only read
    // from its start, is at the end: no further read to find that out. A file whose size
    // the host does not know (0, as /proc's) or that grew is read on until a read finds 0.
    if (got < count && AtTheEndAsOpened()) break;
  }
  return kOk;
}

bool HostOpenFile::Permissions(std::uint32_t& bits) const {
  if (knownPermissions_) {
    bits = *knownPermissions_;
    return true;
  }
  struct stat info;
  if (fstat(fd_, &info) != 0) return false;
  bits = info.st_mode & 0777;
  return true;
}

int HostOpenFile::AtOpen(std::uint16_t& date, std::uint16_t& time, bool& hasPermissions, std::uint32_t& bits) {
  struct stat now;
  if (!opened_ && fstat(fd_, &now) != 0) return DosErrorFromErrno(errno);
  const struct stat& info = opened_ ? *opened_ : now;
  ToDosDateTime(info.st_mtim.tv_sec, date, time);
  bits = info.st_mode & 0777;
  hasPermissions = true;
  return kOk;
}

int HostOpenFile::SetPermissions(std::uint32_t bits) {
  if (fchmod(fd_, static_cast<mode_t>(bits & 0777)) != 0) {
    knownPermissions_.reset();
    return HostErrorCode(errno, true);
  }
  if (knownPermissions_) knownPermissions_ = bits & 0777;
  return kOk;
}

const DiskFormat* HostOpenFile::Capacity() const { return unnamed_ ? nullptr : medium_->Capacity(); }

// How many of count bytes at the file's position still fit on a drive of fixed capacity.
int HostOpenFile::RoomForWrite(std::size_t count, std::size_t& allowed) {
  allowed = count;
  const DiskFormat* format = Capacity();
  if (!format) return kOk;
  struct stat info;
  if (fstat(fd_, &info) != 0) return HostErrorCode(errno, true);
  const off_t position = lseek(fd_, 0, SEEK_CUR);
  if (position < 0) return HostErrorCode(errno, true);
  const auto size = static_cast<std::uint64_t>(info.st_size);
  const auto at = static_cast<std::uint64_t>(position);
  const std::uint64_t have = FileClusters(size, *format);
  const std::uint64_t need = FileClusters(std::max(size, at + count), *format);
  if (need <= have) return kOk;  // within the file's own clusters: the disk need not be measured
  DiskUsage usage;
  if (const int error = medium_->MeasureDisk(*format, usage)) return error;
  const std::uint64_t freeClusters =
      usage.usedClusters >= format->dataClusters ? 0 : format->dataClusters - usage.usedClusters;
  if (need - have <= freeClusters) return kOk;
  const std::uint64_t limit = (have + freeClusters) * format->ClusterBytes();
  allowed = limit > at ? static_cast<std::size_t>(std::min<std::uint64_t>(count, limit - at)) : 0;
  return kOk;
}

int HostOpenFile::Write(const void* buffer, std::size_t count, std::size_t& written) {
  StopReadingFromStart();
  written = 0;
  std::size_t allowed = 0;
  if (const int error = RoomForWrite(count, allowed)) return error;
  while (written < allowed) {
    const ssize_t n = write(fd_, static_cast<const char*>(buffer) + written, allowed - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (DiskFull(errno)) return kOk;  // a full disk: a short write
      return HostErrorCode(errno, true);
    }
    written += static_cast<std::size_t>(n);
  }
  return kOk;
}

// The length set to the position. Past the end that is growth, checked against the capacity
// as a write of the gap would be: the file grows only as far as the disk has room.
int HostOpenFile::Truncate() {
  StopReadingFromStart();
  const off_t position = lseek(fd_, 0, SEEK_CUR);
  struct stat info;
  if (position < 0 || fstat(fd_, &info) != 0) return HostErrorCode(errno, true);
  off_t length = position;
  if (position > info.st_size) {
    if (lseek(fd_, info.st_size, SEEK_SET) < 0) return HostErrorCode(errno, true);
    std::size_t allowed = 0;
    const int error = RoomForWrite(static_cast<std::size_t>(position - info.st_size), allowed);
    lseek(fd_, position, SEEK_SET);
    if (error) return error;
    length = info.st_size + static_cast<off_t>(allowed);
  }
  if (ftruncate(fd_, length) != 0) return DiskFull(errno) ? kOk : HostErrorCode(errno, true);
  return kOk;
}

int HostOpenFile::Seek(std::int64_t offset, Whence whence, std::int64_t& position) {
  StopReadingFromStart();
  const int how = whence == Whence::kStart ? SEEK_SET : whence == Whence::kCurrent ? SEEK_CUR : SEEK_END;
  const off_t at = lseek(fd_, static_cast<off_t>(offset), how);
  if (at < 0) return errno == EINVAL ? kInvalidFunction : DosErrorFromErrno(errno);
  position = at;
  return kOk;
}

int HostOpenFile::GetDateTime(std::uint16_t& date, std::uint16_t& time) {
  struct stat info;
  if (fstat(fd_, &info) != 0) return DosErrorFromErrno(errno);
  ToDosDateTime(info.st_mtim.tv_sec, date, time);
  return kOk;
}

int HostOpenFile::SetDateTime(std::uint16_t date, std::uint16_t time) {
  std::time_t when = 0;
  if (!FromDosDateTime(date, time, when)) return kInvalidFunction;
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = when;
  times[1].tv_nsec = 0;
  if (futimens(fd_, times) != 0) return HostErrorCode(errno, true);
  return kOk;
}

int HostOpenFile::Close() {
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 && errno == EIO) return kWriteFault;
  return kOk;
}

bool HostOpenFile::CanCopyFrom(const OpenedFile& source) const {
  // A drive of fixed capacity counts every write against its clusters: through memory.
  return dynamic_cast<const HostOpenFile*>(&source) != nullptr && Capacity() == nullptr;
}

int HostOpenFile::CopyFrom(OpenedFile& source, std::uint64_t count, std::uint64_t& copied, bool& finished) {
  copied = 0;
  finished = true;
  StopReadingFromStart();
  // copy_file_range moves the source's position as a read does.
  auto& from = static_cast<HostOpenFile&>(source);
  from.copyMetTheEnd_ = false;
  const int in = from.fd_;
  while (copied < count) {
    const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(count - copied, kCopyRangeStep));
    const ssize_t n = copy_file_range(in, nullptr, fd_, nullptr, step, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && DiskFull(errno)) return kOk;
    // Anything else goes on through memory, where a read and a write tell apart what
    // failed (a read fault is not a write fault) and where the end of the source is
    // what a read finds: copy_file_range answers 0 also for files whose size the host
    // does not know (virtual and some network files), or refuses pairs it cannot copy.
    if (n <= 0) {
      finished = false;
      return kOk;
    }
    copied += static_cast<std::uint64_t>(n);
    from.readFromStart_ += static_cast<std::uint64_t>(n);
    // A step that moved less than asked has most likely met the end of the source: one
    // read through memory tells, where another copy_file_range would answer 0 first; at
    // the end of the source as opened, as a short read there, that read asks no more.
    if (static_cast<std::size_t>(n) < step) {
      finished = copied == count;
      from.copyMetTheEnd_ = !finished && from.AtTheEndAsOpened();
      return kOk;
    }
  }
  return kOk;
}

}  // namespace platform::drives
