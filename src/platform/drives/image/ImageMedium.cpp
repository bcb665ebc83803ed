#include "platform/drives/image/ImageMedium.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <tuple>
#include <utility>

#include "platform/drives/fat/FatErrors.h"
#include "platform/drives/fat/Format.h"
#include "platform/drives/fat/ImageDevice.h"
#include "platform/drives/fat/PartitionTable.h"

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

// A new image of size bytes for path, written whole before it takes the old one's place.
// It is made as a file without a name in the image's folder (where the host allows that and
// /proc reaches it; else beside it as ".NAME.dosutil-new", one a stop left there replaced),
// so that a stop while it is written leaves nothing behind. Commit gives the old one a name in the trash,
// names the new one beside it and renames it over the old one: path names the old image
// or the new one at every moment, each whole; only a stop between the last two steps
// leaves the new one beside, whole, which the next new image of that path replaces. A
// block device is written in place.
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
    beside_ = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".dosutil-new";
    unnamed_ = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (unnamed_ >= 0) {
      named_ = false;
      if (ftruncate(unnamed_, static_cast<off_t>(size)) != 0) return fat::kWriteFault;
      // Reached through /proc; without it (not mounted, a chroot) the named way.
      if (fat::ImageFile::Open(FdPath(), false, device) == fat::kOk) return fat::kOk;
      close(std::exchange(unnamed_, -1));
      named_ = true;
    }
    unlink(beside_.c_str());  // what a stop left there, or a link put there: never followed
    return fat::ImageFile::Create(beside_, size, device);
  }
  // After the image was written: the old one to the trash (a second name there, so that
  // path always names an image), the new one named beside and renamed over it.
  int Commit(drives::TrashReport& report) {
    report = {};
    if (const int error = device->Sync()) return error;
    if (beside_.empty()) return fat::kOk;
    if (access(path_.c_str(), F_OK) == 0) {
      report = drives::TrashFile(path_, true);
      if (report.error) return fat::kGeneralFailure;
    }
    if (!named_) {
      unlink(beside_.c_str());
      if (linkat(AT_FDCWD, FdPath().c_str(), AT_FDCWD, beside_.c_str(), AT_SYMLINK_FOLLOW) != 0) return fat::kWriteFault;
      named_ = true;
    }
    if (rename(beside_.c_str(), path_.c_str()) != 0) return fat::kWriteFault;
    beside_.clear();
    return fat::kOk;
  }
  ~NewImage() {
    device.reset();
    if (unnamed_ >= 0) close(unnamed_);
    if (named_ && !beside_.empty()) unlink(beside_.c_str());  // not committed: the old image stays
  }

  // Whether the image is a new file (zero throughout until written), not a device.
  bool Fresh() const { return !beside_.empty(); }

  std::unique_ptr<fat::ImageDevice> device;

 private:
  std::string FdPath() const { return "/proc/self/fd/" + std::to_string(unnamed_); }

  std::string path_, beside_;
  int unnamed_ = -1;
  bool named_ = true;  // beside_ names a file of ours
};

}  // namespace

int FormatImage(const std::string& path, bool readOnly, const DiskFormat& format, drives::TrashReport& report) {
  report = {};
  const std::optional<fat::Layout> layout = fat::DisketteLayout(format.name);
  if (!layout) return fat::kGeneralFailure;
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
