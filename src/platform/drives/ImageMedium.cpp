/*
 * Mounts the FAT volume of an image file on demand and keeps it in volume_ for later calls. Format
 * goes through Mount too, so both notice a file changed from outside. Callers share the volume and
 * can hold it longer than this class does, so Eject retires it before letting go.
 */
#include "platform/drives/ImageMedium.h"

#include "platform/drives/fat/FatErrors.h"
#include "platform/drives/fat/ImageDevice.h"

namespace platform::kernel {

int ImageMedium::Mount(std::shared_ptr<fat::Volume>& volume) {
  if (volume_ && volume_->ChangedOutside()) Eject();
  if (!volume_) {
    std::unique_ptr<fat::ImageDevice> device;
    if (const int error = fat::ImageFile::Open(path_, readOnly_, device)) return error;
    std::unique_ptr<fat::Volume> mounted;
    if (const int error = fat::Volume::Mount(std::move(device), mounted)) return error;
    // Set only once both steps have succeeded: after a failure volume_ stays null and the next
    // call tries again.
    volume_ = std::move(mounted);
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

}  // namespace platform::kernel
