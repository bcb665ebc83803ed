#pragma once
// The temporaries of an image that this program has in flight, marked in use for the
// sweeps of other programs on the same image file (drives/FileInUse: an open-file-
// description lock, which goes with its holder however it ends). Each file is marked by
// one byte of the image file far past its end, at kMarkBase plus the offset of the file's
// directory entry in the image, so that marks of different files never meet and no lock
// covers a byte the driver reads or writes. The marks are held through one open of the
// image of their own, made for the first mark and closed with the last; an image that is
// no regular file (a block device, opened exclusively anyway), that cannot be opened for
// writing or whose file system keeps no locks carries none, as before marks.

#include <cstdint>
#include <set>
#include <string>

#include "platform/drives/FileInUse.h"
#include "platform/drives/HostFd.h"
#include "platform/drives/fat/ImageDevice.h"

namespace platform::drives {

class ImageMarks {
 public:
  // Far past the end of any image, and below the largest offset a lock can reach with
  // every entry offset of a disk added.
  static constexpr std::uint64_t kMarkBase = std::uint64_t{1} << 62;
  // The lock of a run of writes lies just below every mark.
  static_assert(fat::ImageFile::kRunLockByte < kMarkBase);

  explicit ImageMarks(std::string imagePath) : path_(std::move(imagePath)) {}

  // Marks the file whose entry lies at entry (a byte offset in the image), without waiting:
  // kTaken (also when already marked here), kHeldElsewhere while another open of the image
  // holds it, kNotKept where the image carries no marks. Marks held on a file that another
  // has taken the place of since (a format) are let go of first, here and in Holds.
  InUseMark Take(std::uint64_t entry);
  bool Holds(std::uint64_t entry);
  bool Empty() const { return held_.empty(); }
  // Lets go of one mark (none held there: nothing), and of the open with the last.
  void Release(std::uint64_t entry);
  void ReleaseAll();

 private:
  bool OpenImage();

  std::string path_;
  HostFd fd_;
  std::set<std::uint64_t> held_;
};

}  // namespace platform::drives
