#include "platform/kernel/Medium.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/kernel/DosKernel.h"
#include "platform/drives/DriveMap.h"
#include "platform/drives/MediumRecord.h"
#include "platform/drives/ViewCache.h"

namespace platform::kernel {

namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

const DiskFormat* MediumFormatAt(int rootFd, int drive) {
  if (const DiskFormat* stored = ReadMediumRecord(rootFd)) return stored;
  return DriveAt(drive).format;
}

const DiskFormat* MediumFormat(int drive) {
  const Drive& d = DriveAt(drive);
  if (!d.mapped) return nullptr;
  Fd root(open(d.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0) return d.format;
  return MediumFormatAt(root.get(), drive);
}

int FormatMedium(int drive, const DiskFormat& format, trash::TrashReport& report) {
  report = {};
  const Drive& d = DriveAt(drive);
  if (!d.mapped) return kInvalidDrive;
  Fd root(open(d.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0) return errno == ENOENT || errno == ENOTDIR ? kNotReady : kGeneralFailure;
  if (d.readOnly || faccessat(root.get(), ".", W_OK, AT_EACCESS) != 0) return kWriteProtected;
  ForgetViews(drive, "");
  SetCurrentDirectoryOf(drive, "");
  report = trash::TrashDirectoryContents(root.get(), d.directory, {std::string(kMediumRecordName)});
  if (report.error) return kGeneralFailure;
  if ((report.error = WriteMediumRecord(root.get(), format)) != 0) return kGeneralFailure;
  return kOk;
}

}  // namespace platform::kernel
