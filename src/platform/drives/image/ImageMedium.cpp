#include "platform/drives/image/ImageMedium.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <utility>

#include "platform/drives/fat/FatErrors.h"
#include "platform/drives/fat/Format.h"
#include "platform/drives/fat/ImageDevice.h"

namespace platform::drives {

namespace {

// The volumes mounted in this run, by image path and access: two drives (or one drive's
// slots) naming one image share its volume, so that one FAT in memory stands for it.
std::map<std::pair<std::string, bool>, std::weak_ptr<fat::Volume>>& Volumes() {
  static std::map<std::pair<std::string, bool>, std::weak_ptr<fat::Volume>> volumes;
  return volumes;
}

}  // namespace

int ImageMedium::Mount(std::shared_ptr<fat::Volume>& volume) {
  if (volume_ && (volume_->Retired() || volume_->ChangedOutside())) Eject();
  if (!volume_) {
    std::weak_ptr<fat::Volume>& known = Volumes()[{path_, readOnly_}];
    if (std::shared_ptr<fat::Volume> shared = known.lock(); shared && !shared->Retired()) {
      if (shared->ChangedOutside()) {
        shared->Retire();
      } else {
        volume_ = std::move(shared);
      }
    }
  }
  if (!volume_) {
    std::unique_ptr<fat::ImageDevice> device;
    if (const int error = fat::ImageFile::Open(path_, readOnly_, device)) return error;
    std::unique_ptr<fat::Volume> mounted;
    if (const int error = fat::Volume::Mount(std::move(device), mounted)) return error;
    volume_ = std::move(mounted);
    Volumes()[{path_, readOnly_}] = volume_;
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
  if (Mount(volume)) return nullptr;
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

// The image file at path gives way to a new one of size bytes: the old one to the trash.
int ReplaceImage(const std::string& path, bool readOnly, std::uint64_t size, trash::TrashReport& report,
                 std::unique_ptr<fat::ImageDevice>& device) {
  report = {};
  if (readOnly) return fat::kWriteProtected;
  if (IsBlockDevice(path)) {
    if (const int error = fat::ImageFile::Open(path, false, device)) return error;
    if (device->ReadOnly()) return fat::kWriteProtected;
    return device->Size() < size ? fat::kSectorNotFound : fat::kOk;
  }
  if (access(path.c_str(), F_OK) == 0) {
    if (access(path.c_str(), W_OK) != 0) return fat::kWriteProtected;
    report = trash::TrashFile(path);
    if (report.error) return fat::kGeneralFailure;
  }
  return fat::ImageFile::Create(path, size, device);
}

}  // namespace

int FormatImage(const std::string& path, bool readOnly, const DiskFormat& format, trash::TrashReport& report) {
  const std::optional<fat::Layout> layout = fat::DisketteLayout(format.name);
  if (!layout) return fat::kGeneralFailure;
  std::unique_ptr<fat::ImageDevice> device;
  if (const int error = ReplaceImage(path, readOnly, fat::ImageBytes(*layout), report, device)) return error;
  const auto serial = static_cast<std::uint32_t>(std::time(nullptr));
  if (const int error = fat::WriteFileSystem(*device, *layout, serial)) return error;
  return device->Sync();
}

int ReadImageBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<fat::ImageDevice> device;
  if (const int error = fat::ImageFile::Open(path, true, device)) return error;
  // A diskette, or a disk image of the sizes this program makes; never a whole disk.
  constexpr std::uint64_t kLargestCopy = 2 * fat::kMaxHardDiskImageBytes;
  if (device->Size() > kLargestCopy) return fat::kGeneralFailure;
  bytes.resize(static_cast<std::size_t>(device->Size()));
  return device->Read(0, bytes.data(), bytes.size());
}

int WriteImageBytes(const std::string& path, bool readOnly, const std::vector<std::uint8_t>& bytes,
                    trash::TrashReport& report) {
  std::unique_ptr<fat::ImageDevice> device;
  if (const int error = ReplaceImage(path, readOnly, bytes.size(), report, device)) return error;
  if (const int error = device->Write(0, bytes.data(), bytes.size())) return error;
  return device->Sync();
}

}  // namespace platform::drives
