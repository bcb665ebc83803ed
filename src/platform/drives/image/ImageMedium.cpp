#include "platform/drives/image/ImageMedium.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <tuple>
#include <utility>

#include "platform/drives/FileInUse.h"
#include "platform/drives/HostFd.h"
#include "platform/drives/UnnamedFiles.h"
#include "platform/drives/fat/FatErrors.h"
#include "platform/drives/fat/Format.h"
#include "platform/drives/fat/ImageDevice.h"
#include "platform/drives/fat/PartitionTable.h"
#include "platform/pc/EndHold.h"

namespace platform::drives {

namespace {

// The volumes mounted in this run, by image path, access and where the volume starts in
// the image: two drives (or one drive's slots) naming one image, or one partition, share
// its volume, so that one FAT in memory stands for it.
using VolumeKey = std::tuple<std::string, bool, std::uint64_t>;
std::map<VolumeKey, std::weak_ptr<fat::Volume>>& Volumes() {
  static std::map<VolumeKey, std::weak_ptr<fat::Volume>> volumes;
  return volumes;
}

// The images open in this run, by path and access: the partitions of one hard-disk image
// share it, so that what one drive writes is no outside change for another. An image seen
// changed from outside is opened afresh by the next mount (it may be another file now).
int DiskAt(const std::string& path, bool readOnly, std::shared_ptr<fat::SharedDisk>& disk) {
  static std::map<std::pair<std::string, bool>, std::weak_ptr<fat::SharedDisk>> disks;
  std::weak_ptr<fat::SharedDisk>& known = disks[{path, readOnly}];
  disk = known.lock();
  if (disk && disk->Look() == 0) return fat::kOk;
  std::unique_ptr<fat::ImageDevice> device;
  if (const int error = fat::ImageFile::Open(path, readOnly, device)) return error;
  disk = std::make_shared<fat::SharedDisk>(std::move(device));
  known = disk;
  return fat::kOk;
}

std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

// Where the drive's volume lies in the image: the partition asked for, the first primary
// FAT one, or the whole image when it has no table.
int ImageMedium::Place(fat::SharedDisk& disk, std::uint64_t& offset, std::uint64_t& size) {
  fat::PartitionTable table;
  if (const int error = fat::ReadPartitionTable(disk.device(), table)) return error;
  fixedDisk_ = table.present || partition_ > 0;
  tableFaults_ = table.faults;
  const std::string name = FileName(path_);
  std::string chainNote;
  for (const std::string& fault : table.faults) chainNote += "; " + fault;
  offset = 0;
  size = disk.device().Size();
  if (!table.present) {
    if (partition_ == 0) return fat::kOk;
    problem_ = name + " holds no partition table, so no partition " + std::to_string(partition_);
    return fat::kGeneralFailure;
  }
  const fat::Partition* partition = partition_ ? table.Find(partition_) : table.FirstPrimaryFat();
  if (!partition) {
    problem_ = partition_ ? name + " has no partition " + std::to_string(partition_) + chainNote
                          : name + " has no primary FAT partition (types 01h, 04h, 06h, 0Eh)" + chainNote;
    return fat::kGeneralFailure;
  }
  const std::string which = "partition " + std::to_string(partition->number) + " of " + name;
  if (!partition->Fat()) {
    problem_ = which + " is of type " + fat::TypeText(partition->type) + ", not a FAT partition";
    return fat::kGeneralFailure;
  }
  if (!partition->fault.empty()) {
    problem_ = which + " cannot be used: " + partition->fault;
    return fat::kGeneralFailure;
  }
  placed_ = partition->number;
  offset = partition->Offset();
  size = partition->Bytes();
  return fat::kOk;
}

int ImageMedium::Mount(std::shared_ptr<fat::Volume>& volume) {
  if (volume_ && (volume_->Retired() || volume_->ChangedOutside())) Eject();
  if (!volume_) {
    problem_.clear();
    std::shared_ptr<fat::SharedDisk> disk;
    if (const int error = DiskAt(path_, readOnly_, disk)) return error;
    std::uint64_t offset = 0, size = 0;
    if (const int error = Place(*disk, offset, size)) return error;
    std::weak_ptr<fat::Volume>& known = Volumes()[{path_, readOnly_, offset}];
    if (std::shared_ptr<fat::Volume> shared = known.lock(); shared && !shared->Retired()) {
      if (shared->ChangedOutside()) {
        shared->Retire();
      } else {
        volume_ = std::move(shared);
      }
    }
    if (!volume_) {
      std::unique_ptr<fat::Volume> mounted;
      const int error = fat::Volume::Mount(std::make_unique<fat::WindowDevice>(disk, offset, size), mounted);
      if (error) {
        if (fixedDisk_)
          problem_ = "partition " + std::to_string(placed_) + " of " + FileName(path_) +
                     " holds no FAT file system this program can read";
        return error;
      }
      volume_ = std::move(mounted);
      known = volume_;
    }
    offset_ = offset;
  }
  volume = volume_;
  return fat::kOk;
}

void ImageMedium::Eject() {
  if (!volume_) return;
  volume_->Retire();
  volume_.reset();
}

const DiskFormat* ImageMedium::Format() {
  std::shared_ptr<fat::Volume> volume;
  if (Mount(volume) || fixedDisk_) return nullptr;
  const fat::Bpb& bpb = volume->layout().bpb;
  for (const fat::DisketteFormat& format : fat::DisketteFormats())
    if (format.bpb.totalSectors == bpb.totalSectors && format.bpb.sectorsPerCluster == bpb.sectorsPerCluster &&
        format.bpb.rootEntries == bpb.rootEntries && bpb.bytesPerSector == 512)
      return FindDiskFormat(format.name);
  return nullptr;
}

}  // namespace platform::drives

namespace platform::drives {

namespace {

bool IsBlockDevice(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISBLK(info.st_mode);
}

// The mark of a new image in flight (FileInUse.h): one byte of it far past its end, below
// the lock of a run of writes and the marks of temporaries, so that the image it becomes
// carries no lock another program's requests meet.
constexpr std::uint64_t kNewImageMark = fat::ImageFile::kRunLockByte - 1;

// Where the new image of the image at path is named before it takes its place.
std::string BesideName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".dosutil-new";
}

// What is at that name: nothing, one a stop left (removed here), one another program is
// writing (it holds it marked), or one that cannot be told (no marks kept there, a link,
// not a file of this user's), which stays.
enum class Beside { kNothing, kRemoved, kInFlight, kUntold };

Beside RemoveLeftBeside(const std::string& beside) {
  struct stat named {}, opened {};
  if (lstat(beside.c_str(), &named) != 0) return errno == ENOENT ? Beside::kNothing : Beside::kUntold;
  if (!S_ISREG(named.st_mode) || named.st_uid != geteuid()) return Beside::kUntold;
  const HostFd fd(open(beside.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.open() || fstat(fd.get(), &opened) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
    return Beside::kUntold;
  const InUseMark mark = MarkBytesInUse(fd.get(), kNewImageMark, 1);
  if (mark == InUseMark::kHeldElsewhere) return Beside::kInFlight;
  // Under the mark: the file at the name is still the one marked, then it goes.
  if (mark != InUseMark::kTaken || lstat(beside.c_str(), &named) != 0 || opened.st_dev != named.st_dev ||
      opened.st_ino != named.st_ino)
    return Beside::kUntold;
  return unlink(beside.c_str()) == 0 ? Beside::kRemoved : Beside::kUntold;
}

// A new image of size bytes for path, written whole before it takes the old one's place.
// It is made as a file without a name in the image's folder (where the host allows that and
// /proc reaches it; else beside it as ".NAME.dosutil-new"), so that a stop while it is
// written leaves nothing behind; the one beside is marked in use (kNewImageMark) from its
// making to its rename, so that the sweep of another program (RemoveLeftNewImage) or its
// own new image leaves it, and the next one removes it once a kill -9 left it. The ending
// signals are held meanwhile (FormatImage, CopyImage). Commit gives the old one a name in
// the trash, names the new one beside it and renames it over the old one: path names the
// old image or the new one at every moment, each whole. A block device is written in place.
class NewImage {
 public:
  int Begin(const std::string& path, bool readOnly, std::uint64_t size) {
    path_ = path;
    if (readOnly) return fat::kWriteProtected;
    if (IsBlockDevice(path)) {
      if (const int error = fat::ImageFile::Open(path, false, device)) return error;
      if (device->ReadOnly()) return fat::kWriteProtected;
      return device->Size() < size ? fat::kSectorNotFound : fat::kOk;
    }
    if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0) return fat::kWriteProtected;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    beside_ = BesideName(path);
    const HostFd dir(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    unnamed_ = dir.open() ? std::max(OpenUnnamed(dir.get(), 0666), -1) : -1;
    if (unnamed_ >= 0) {
      MarkBytesInUse(unnamed_, kNewImageMark, 1);  // for the moment it is named beside
      if (ftruncate(unnamed_, static_cast<off_t>(size)) != 0) return fat::kWriteFault;
      // Reached through /proc; without it (not mounted, a chroot) the named way.
      if (fat::ImageFile::Open(FdPath(), false, device) == fat::kOk) return fat::kOk;
      close(std::exchange(unnamed_, -1));
    }
    return BeginBeside(size);
  }
  // After the image was written: the old one to the trash (a second name there, so that
  // path always names an image), the new one named beside and renamed over it.
  int Commit(drives::TrashReport& report) {
    report = {};
    if (const int error = device->Sync()) return error;
    if (beside_.empty()) return fat::kOk;
    const Beside left = ours_ ? Beside::kNothing : RemoveLeftBeside(beside_);
    if (left == Beside::kInFlight) return fat::kGeneralFailure;
    if (access(path_.c_str(), F_OK) == 0) {
      report = drives::TrashFile(path_, true);
      if (report.error) return fat::kGeneralFailure;
    }
    if (!ours_) {
      if (left == Beside::kUntold) unlink(beside_.c_str());  // a link there is never followed
      if (linkat(AT_FDCWD, FdPath().c_str(), AT_FDCWD, beside_.c_str(), AT_SYMLINK_FOLLOW) != 0) return fat::kWriteFault;
      ours_ = true;
    }
    if (rename(beside_.c_str(), path_.c_str()) != 0) return fat::kWriteFault;
    beside_.clear();
    return fat::kOk;
  }
  ~NewImage() {
    device.reset();
    if (unnamed_ >= 0) close(unnamed_);
    if (ours_ && !beside_.empty()) unlink(beside_.c_str());  // not committed: the old image stays
  }

  // Whether the image is a new file (zero throughout until written), not a device.
  bool Fresh() const { return !beside_.empty(); }

  std::unique_ptr<fat::ImageDevice> device;

 private:
  std::string FdPath() const { return "/proc/self/fd/" + std::to_string(unnamed_); }

  // The named way: what a stop left at the name goes (a link put there too, never followed);
  // one another program is writing now stays, and this new image is refused.
  int BeginBeside(std::uint64_t size) {
    const Beside left = RemoveLeftBeside(beside_);
    if (left == Beside::kInFlight) return fat::kGeneralFailure;
    if (left == Beside::kUntold) unlink(beside_.c_str());
    HostFd made(open(beside_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!made.open()) {
      if (errno == EEXIST) return fat::kGeneralFailure;  // another's, made meanwhile
      return errno == EACCES || errno == EPERM || errno == EROFS ? fat::kWriteProtected : fat::kWriteFault;
    }
    ours_ = true;
    MarkBytesInUse(made.get(), kNewImageMark, 1);
    mark_ = std::move(made);
    if (const int error = fat::ImageFile::Create(beside_, size, device)) return error;
    struct stat named {}, marked {};
    if (stat(beside_.c_str(), &named) != 0 || fstat(mark_.get(), &marked) != 0 || named.st_dev != marked.st_dev ||
        named.st_ino != marked.st_ino)
      return fat::kWriteFault;
    return fat::kOk;
  }

  std::string path_, beside_;
  int unnamed_ = -1;
  HostFd mark_;        // the named way's open that holds its mark
  bool ours_ = false;  // beside_ names a file this program made
};

}  // namespace

void RemoveLeftNewImage(const std::string& path) {
  if (!path.empty() && !IsBlockDevice(path)) RemoveLeftBeside(BesideName(path));
}

int FormatImage(const std::string& path, bool readOnly, const DiskFormat& format, drives::TrashReport& report) {
  report = {};
  const std::optional<fat::Layout> layout = fat::DisketteLayout(format.name);
  if (!layout) return fat::kGeneralFailure;
  const pc::EndHold hold;  // a request to end the program waits till the new image is in place or gone
  NewImage image;
  if (const int error = image.Begin(path, readOnly, fat::ImageBytes(*layout))) return error;
  const auto serial = static_cast<std::uint32_t>(std::time(nullptr));
  if (const int error = fat::WriteFileSystem(*image.device, *layout, serial)) return error;
  return image.Commit(report);
}

int ImageSource::Open(const std::string& path) {
  *this = {};
  std::unique_ptr<fat::ImageDevice> device;
  if (const int error = fat::ImageFile::Open(path, true, device)) return error;
  // A diskette, or a disk image of the sizes this program makes; never a whole disk.
  constexpr std::uint64_t kLargestCopy = 2 * fat::kMaxHardDiskImageBytes;
  if (device->Size() > kLargestCopy) return fat::kGeneralFailure;
  file_.reset(dynamic_cast<fat::ImageFile*>(device.release()));
  return file_ ? fat::kOk : fat::kGeneralFailure;
}

int ImageSource::Hold() {
  if (!file_) return held_ ? fat::kOk : fat::kGeneralFailure;
  bytes_.resize(static_cast<std::size_t>(file_->Size()));
  if (file_->Read(0, bytes_.data(), bytes_.size()) != fat::kOk) return fat::kReadFault;
  file_.reset();
  held_ = true;
  return fat::kOk;
}

int CopyImage(const ImageSource& source, const std::string& path, bool readOnly, drives::TrashReport& report) {
  report = {};
  if (!source.Opened()) return fat::kGeneralFailure;
  const std::uint64_t size = source.file_ ? source.file_->Size() : source.bytes_.size();
  const pc::EndHold hold;
  NewImage image;
  if (const int error = image.Begin(path, readOnly, size)) return error;
  auto* target = dynamic_cast<fat::ImageFile*>(image.device.get());
  if (!target) return fat::kWriteFault;
  const int error = source.file_ ? target->CopyFrom(*source.file_, image.Fresh())
                                 : target->Write(0, source.bytes_.data(), source.bytes_.size());
  if (error) return error;
  return image.Commit(report);
}

}  // namespace platform::drives
