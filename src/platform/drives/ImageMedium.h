#pragma once
// A diskette image as the medium of a drive: the image file named by the mapping, mounted
// through the FAT driver when a request first needs it, read afresh when another program
// changed the file (or put another in its place), dropped when the medium is changed.
// Volumes are shared: a handle keeps the volume it was opened on, and that volume refuses
// further requests once the medium under it has changed (34, as DOS answers for a diskette
// taken out under an open file).

#include <memory>
#include <string>

#include "platform/drives/DiskCapacity.h"
#include "platform/drives/fat/Volume.h"

namespace platform::kernel {

class ImageMedium {
 public:
  ImageMedium(std::string path, bool readOnly) : path_(std::move(path)), readOnly_(readOnly) {}

  const std::string& path() const { return path_; }
  bool ReadOnly() const { return readOnly_; }
  // The mounted volume: 21 (not ready) when the image file is missing, the driver's error
  // for one it cannot read (31 for no FAT file system, 27 for one cut short).
  int Mount(std::shared_ptr<fat::Volume>& volume);
  // Forgets the mounted volume (a medium change, or the image replaced by a format).
  void Eject();
  // The diskette format of the mounted medium, or null for another layout.
  const DiskFormat* Format();

 private:
  std::string path_;
  bool readOnly_;
  std::shared_ptr<fat::Volume> volume_;
};

}  // namespace platform::kernel
