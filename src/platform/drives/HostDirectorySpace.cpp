// Space on a host-directory drive: the format it has (its medium record's, else the
// mapping's), what one more entry needs on a drive of fixed capacity, and the disk figures.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/drives/ErrnoToDos.h"
#include "platform/drives/HostDirectory.h"
#include "platform/drives/HostDirectoryMedium.h"
#include "platform/drives/HostFd.h"
#include "platform/drives/MediumRecord.h"
#include "platform/drives/Trash.h"

namespace platform::drives {

HostDirectoryMedium::RecordStamp HostDirectoryMedium::StampOfRecord(const struct ::stat& record) {
  constexpr std::int64_t kNanoseconds = 1'000'000'000;
  return RecordStamp{static_cast<std::uint64_t>(record.st_dev), static_cast<std::uint64_t>(record.st_ino),
                     static_cast<std::uint64_t>(record.st_size),
                     std::int64_t{record.st_mtim.tv_sec} * kNanoseconds + record.st_mtim.tv_nsec,
                     std::int64_t{record.st_ctim.tv_sec} * kNanoseconds + record.st_ctim.tv_nsec};
}

// The record as its file is now: read again only when the file changed since the last
// reading (another inode, size or time), so a drive asked about its format at every
// request reads the record once.
const DiskFormat* HostDirectoryMedium::RecordFormat(int rootFd, const struct ::stat& record) {
  const RecordStamp now = StampOfRecord(record);
  if (!recordRead_ || !(now == recordStamp_)) {
    recordFormat_ = ReadMediumRecord(rootFd);
    recordStamp_ = now;
    recordRead_ = true;
  }
  return recordFormat_;
}

// The root's table was read without the record and still shows the root as it is (its
// stat, which the request takes once, tells): no record was put there since.
bool HostDirectoryMedium::NoRecordByTable() {
  if (recordInRootTable_) return false;
  const DirectoryView* root = views_.Find("");
  return root && root->built() && Unchanged("");
}

// The format the directory open as rootFd has: once a request.
const DiskFormat* HostDirectoryMedium::FormatAt(int rootFd) {
  const bool inRequest = depth_ > 0 && rootFd == rootFd_;
  if (inRequest && formatKnown_) return format_;
  const std::string name(kMediumRecordName);
  struct stat record;
  const DiskFormat* stored = nullptr;
  if (inRequest && NoRecordByTable()) {
    stored = nullptr;
  } else if (fstatat(rootFd, name.c_str(), &record, AT_SYMLINK_NOFOLLOW) == 0) {
    stored = S_ISREG(record.st_mode) ? RecordFormat(rootFd, record) : ReadMediumRecord(rootFd);
  }
  const DiskFormat* format = stored ? stored : mappedFormat_;
  if (inRequest) {
    format_ = format;
    formatKnown_ = true;
  }
  return format;
}

// Between requests (an open file's writes ask before each write) the record is looked at
// in the root held open, else by its path: one stat while it stays the same, and none of
// the directory.
const DiskFormat* HostDirectoryMedium::Capacity() {
  if (rootFd_ >= 0) return FormatAt(rootFd_);
  if (heldRootFd_ >= 0) return FormatAt(heldRootFd_);  // a run of requests holds the root open
  struct stat record;
  const std::string recordPath = directory_ + "/" + std::string(kMediumRecordName);
  if (lstat(recordPath.c_str(), &record) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return mappedFormat_;  // no record, or no directory
  } else if (S_ISREG(record.st_mode) && recordRead_ && StampOfRecord(record) == recordStamp_) {
    return recordFormat_ ? recordFormat_ : mappedFormat_;
  }
  HostFd root(open(directory_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return root.get() < 0 ? mappedFormat_ : FormatAt(root.get());
}

int HostDirectoryMedium::Format(const DiskFormat& format, drives::TrashReport& report) {
  report = {};
  HostFd root(open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0) return errno == ENOENT || errno == ENOTDIR ? kNotReady : kGeneralFailure;
  if (readOnly_ || faccessat(root.get(), ".", W_OK, AT_EACCESS) != 0) return kWriteProtected;
  ForgetDirectories();
  formatKnown_ = false;
  report = drives::TrashDirectoryContents(root.get(), directory_, {std::string(kMediumRecordName)});
  if (report.error) return kGeneralFailure;
  if ((report.error = WriteMediumRecord(root.get(), format)) != 0) return kGeneralFailure;
  return kOk;
}

// For a drive of fixed capacity: whether one more entry fits in the directory dirRel
// (the root has its fixed entries; a subdirectory grows by whole clusters) and, for a
// new directory, its first cluster.
int HostDirectoryMedium::RoomForEntry(const std::string& dirRel, bool directory) {
  const DiskFormat* format = FormatAt(rootFd_);
  if (!format) return kOk;
  const DiskUsage usage = MeasureUsage(rootFd_, *format);
  std::uint64_t needed = directory ? 1 : 0;
  if (dirRel.empty()) {
    if (usage.rootEntries >= format->rootEntries) return kAccessDenied;
  } else {
    ReadShownNames(rootFd_, dirRel, names_);
    const std::uint64_t entries = names_.size();
    if (DirectoryClusters(entries + 1, *format) > DirectoryClusters(entries, *format)) ++needed;
  }
  if (usage.usedClusters + needed > format->dataClusters) return kAccessDenied;
  return kOk;
}

int HostDirectoryMedium::MeasureDisk(const DiskFormat& format, DiskUsage& usage) {
  if (rootFd_ >= 0) {
    usage = MeasureUsage(rootFd_, format);
    return kOk;
  }
  int fd = -1;
  if (const int error = OpenRoot(fd)) return error;
  HostFd root(fd);
  usage = MeasureUsage(root.get(), format);
  return kOk;
}

int HostDirectoryMedium::GetDiskFigures(DiskFigures& figures) {
  figures.bytesPerSector = kSectorBytes;
  if (const DiskFormat* format = FormatAt(rootFd_)) {
    const DiskUsage usage = MeasureUsage(rootFd_, *format);
    figures.sectorsPerCluster = static_cast<std::uint16_t>(format->sectorsPerCluster);
    figures.totalClusters = static_cast<std::uint16_t>(format->dataClusters);
    figures.freeClusters = static_cast<std::uint16_t>(
        usage.usedClusters >= format->dataClusters ? 0 : format->dataClusters - usage.usedClusters);
    return kOk;
  }
  struct statvfs info;
  if (fstatvfs(rootFd_, &info) != 0) return HostErrorCode(errno, false);
  const HostFigures host =
      HostDiskFigures(std::uint64_t{info.f_blocks} * info.f_frsize, std::uint64_t{info.f_bavail} * info.f_frsize);
  figures.sectorsPerCluster = static_cast<std::uint16_t>(host.sectorsPerCluster);
  figures.totalClusters = static_cast<std::uint16_t>(host.totalClusters);
  figures.freeClusters = static_cast<std::uint16_t>(host.freeClusters);
  return kOk;
}

}  // namespace platform::drives
