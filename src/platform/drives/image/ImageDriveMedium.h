#pragma once
// A diskette image as a drive's medium (DriveMedium.h): a FAT12 or FAT16 file system in an
// image file (or a block device), read and written through the FAT driver (fat/Volume.h).
//
// A missing image file is a drive without a diskette (not ready); a drive mapped read-only,
// or an image file the user may not write, is a write-protected disk. The image is mounted
// when a request first needs it and read afresh when another program changed it; files
// opened before such a change answer an invalid disk change (34) from then on (their
// FAT is no longer the disk's). Entries take the host's local time as their date. Format writes a fresh FAT12
// file system of the asked diskette format into a new image file, the old image going to
// the user's trash; a missing file is made. A hard-disk image's partition is never formatted
// or written whole here (a general failure). The temporaries in flight are marked in use
// for other programs on the same image (ImageMarks.h) until renamed or deleted, or the
// program ends; a temporary another program holds marked is neither deleted nor emptied.

#include <functional>
#include <memory>
#include <string>

#include "platform/drives/DriveMedium.h"
#include "platform/drives/image/ImageMarks.h"
#include "platform/drives/image/ImageMedium.h"

namespace platform::drives {

class ImageDriveMedium : public DriveMedium {
 public:
  ImageDriveMedium(std::string path, bool readOnly, int partition = 0) : image_(path, readOnly, partition), marks_(path) {}

  int BeginRequest() override;
  void EndRequest() override { volume_.reset(); }
  bool WriteProtected() const override;

  int Look(const DosPath& path, EntryInfo& info) override;
  int List(const DosPath& directory, const NameFilter& wanted, std::vector<ListedEntry>& entries) override;
  int VolumeLabel(std::string& label) override;
  int VolumeSerial(std::uint32_t& serial, bool& has) override;

  int MakeDirectory(const DosPath& path) override;
  int RemoveDirectory(const DosPath& path) override;
  int Rename(const DosPath& from, const DosPath& to) override;
  int Delete(const DosPath& path) override;
  int CreateTemporary(const DosPath& path, std::uint8_t attributes, std::unique_ptr<OpenedFile>& file) override;
  int DeleteTemporary(const DosPath& path) override;
  int RenameTemporary(const DosPath& from, const DosPath& to) override;
  int SetAttributes(const DosPath& path, const EntryInfo& current, std::uint8_t attributes) override;
  int SetDirectoryDateTime(const DosPath& path, std::uint16_t date, std::uint16_t time) override;

  int Open(const DosPath& path, bool reading, bool writing, std::unique_ptr<OpenedFile>& file) override;
  int Create(const DosPath& path, std::uint8_t attributes, std::unique_ptr<OpenedFile>& file) override;

  int GetDiskFigures(DiskFigures& figures) override;
  const DiskFormat* Capacity() override;
  int Format(const DiskFormat& format, drives::TrashReport& report) override;
  int Identify(const DosPath& path, FileIdentity& identity) override;
  // The image's path as the host resolves it (no "..", no link), so that every spelling of
  // one image's path is one space; the path as given where it names nothing.
  std::string IdentitySpace() const override;
  std::string_view IdentityKind() const override { return "image"; }
  int MediumIdentity(std::string& identity) override;
  int EntryStamp(const DosPath& path, std::string& stamp) override;

  const std::string& ImagePath() const { return image_.path(); }
  // A hard-disk image's partition (ImageMedium.h): no diskette to format or copy whole.
  bool FixedDisk() const { return image_.FixedDisk(); }
  const std::string& Problem() const { return image_.Problem(); }
  const std::vector<std::string>& TableFaults() const { return image_.TableFaults(); }
  // Puts a byte-for-byte copy of another image in this one's place (DISKCOPY between
  // images): the old image to the trash, as for a format.
  int WriteWholeImage(const ImageSource& source, drives::TrashReport& report);

 private:
  // Where the entry a path names lies in the image (beyond a partition's start too).
  int EntryOf(const DosPath& path, std::uint64_t& entry);
  // The mark of the file at path, if this program holds one, let go of once change (a
  // rename or delete of it) has succeeded.
  int EndingMark(const DosPath& path, const std::function<int()>& change);
  // change (a delete or rename of the temporary at path) under its mark: as any change of
  // a file for one of this program's own, refused for one another program holds marked.
  int UnderMark(const DosPath& path, const std::function<int()>& change);

  ImageMedium image_;
  ImageMarks marks_;
  std::shared_ptr<fat::Volume> volume_;  // held for the request that runs
};

}  // namespace platform::drives
