#pragma once
// A diskette or hard-disk image as the medium of a drive: the image file named by the
// mapping, mounted through the FAT driver when a request first needs it (one volume for
// each image, or each partition of a hard-disk image, in the run, whichever drives name
// it), read afresh when another program changed the file (or put another in its place),
// dropped when the medium is formatted.
//
// A hard-disk image holds a partition table (fat/PartitionTable.h): the drive is partition
// N of it, or with no partition asked for the first primary FAT partition, as DOS made it
// C:. An image without a table is one volume, as a diskette is. A partition that is not
// there, not FAT or damaged in the table makes the drive answer a general failure (31).
// Volumes are shared: a handle keeps the volume it was opened on, and that volume refuses
// further requests once the medium under it has changed (34, as DOS answers for a diskette
// taken out under an open file).

#include <memory>
#include <string>

#include <cstdint>
#include <vector>

#include "platform/drives/DiskCapacity.h"
#include "platform/drives/Trash.h"
#include "platform/drives/fat/Volume.h"

namespace platform::drives {

using drives::DiskFormat;
using drives::FindDiskFormat;

class ImageMedium {
 public:
  ImageMedium(std::string path, bool readOnly, int partition = 0)
      : path_(std::move(path)), readOnly_(readOnly), partition_(partition), fixedDisk_(partition > 0) {}

  const std::string& path() const { return path_; }
  bool ReadOnly() const { return readOnly_; }
  int Partition() const { return partition_; }
  // Whether the image is a hard disk's (it holds a partition table), as far as the last
  // mount found.
  bool FixedDisk() const { return fixedDisk_; }
  // Why the last mount of a hard-disk image's partition failed, in a line ("" for none, and
  // for diskette images); and where the image's chain of logical drives went wrong.
  const std::string& Problem() const { return problem_; }
  const std::vector<std::string>& TableFaults() const { return tableFaults_; }
  // Where the mounted volume starts in the image (0 but for a partition).
  std::uint64_t VolumeOffset() const { return offset_; }
  // The mounted volume: 21 (not ready) when the image file is missing, the driver's error
  // for one it cannot read (31 for no FAT file system, 27 for one cut short).
  int Mount(std::shared_ptr<fat::Volume>& volume);
  // Forgets the mounted volume (a medium change, or the image replaced by a format).
  void Eject();
  // The diskette format of the mounted medium, or null for another layout.
  const DiskFormat* Format();
  // The volume mounted last, if any (no look at the file).
  const fat::Volume* Mounted() const { return volume_.get(); }

 private:
  int Place(fat::SharedDisk& disk, std::uint64_t& offset, std::uint64_t& size);

  std::string path_;
  bool readOnly_;
  int partition_;  // 0: the first primary FAT partition, or the whole image without a table
  bool fixedDisk_;
  int placed_ = 0;  // the partition the last mount found
  std::uint64_t offset_ = 0;
  std::string problem_;
  std::vector<std::string> tableFaults_;
  std::shared_ptr<fat::Volume> volume_;
};

// A fresh FAT12 file system of a diskette format in the image file at path: an image that
// is there goes to the user's trash first (report says where) and a new file of the
// format's size takes its place; a missing one is made; a block device is written in
// place. 19 when the drive is write-protected or the file cannot be written, 31 when the old
// image cannot go to the trash (report.error says why).
int FormatImage(const std::string& path, bool readOnly, const DiskFormat& format, drives::TrashReport& report);

// A format and a copy write their new image beside the old one, as ".NAME.dosutil-new",
// where the host makes no file without a name there, and hold TERM, HUP and INT while they
// write it (pc/EndHold.h), so that it is renamed into place or removed before the program
// ends. This removes one a kill -9 left beside the image at path: a file of this user's,
// no link, that no live program holds marked in use (the one another program is writing
// stays; where the host keeps no marks it stays too, for the next format to replace).
void RemoveLeftNewImage(const std::string& path);

// An image to be copied byte for byte (a sector-for-sector copy). Open holds the file open:
// the copy is made of the file that was opened, whatever takes its name meanwhile. Hold
// reads it whole into memory and lets the file go, for a copy that waits for another
// diskette in the same drive before it writes (a block device reads the diskette that is
// in it). 21 for a missing file, 31 for one larger than 64 MiB (a whole disk is no
// diskette to copy), 30 for one that cannot be read.
class ImageSource {
 public:
  int Open(const std::string& path);
  int Hold();
  bool Opened() const { return file_ != nullptr || held_; }

 private:
  friend int CopyImage(const ImageSource& source, const std::string& path, bool readOnly, drives::TrashReport& report);
  std::shared_ptr<fat::ImageFile> file_;
  std::vector<std::uint8_t> bytes_;
  bool held_ = false;
};

// Puts a copy of the source in the target's place: the old image to the trash as for a
// format, then a new file of the source's bytes (a block device is written over, and must
// be large enough). From an open source the bytes are copied in the host's kernel where it
// can, and only the source's data: its holes stay holes in the new file. 30 when the source
// cannot be read whole (no other failure answers 30), else the target's error as for a
// format.
int CopyImage(const ImageSource& source, const std::string& path, bool readOnly, drives::TrashReport& report);

}  // namespace platform::drives
