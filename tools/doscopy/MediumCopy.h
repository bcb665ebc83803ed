#pragma once
// A whole diskette held in memory, read from one drive and written onto another: every file
// and directory with its attributes, date and time, and the medium's capacity. This is the
// one place that knows how a medium is read and written; for a diskette directory it goes
// through the kernel's requests, file by file.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/drives/DiskCapacity.h"
#include "platform/drives/Trash.h"
#include "platform/drives/image/ImageMedium.h"

namespace tools {

struct MediumEntry {
  std::string path;  // below the root, "DOCS\NOTE.TXT"
  bool directory = false;
  std::uint8_t attributes = 0;
  std::uint16_t date = 0, time = 0;
  std::uint32_t size = 0;
  std::string content;  // files, once read
  bool hasPermissions = false;  // the host's permission bits of a file, where it has them
  std::uint32_t permissions = 0;
};

struct MediumImage {
  const platform::drives::DiskFormat* format = nullptr;  // the medium's capacity
  std::vector<MediumEntry> entries;                        // each directory before what it holds
  // The image file, when the medium is a diskette image: copied byte for byte onto a
  // target that is an image too.
  platform::drives::ImageSource image;
};

// Whether the medium now in a drive is a diskette image file.
bool HoldsImage(int drive);

// Reads the tree of the medium in a drive (0 = A): names, attributes, dates and sizes. A
// directory that is its own ancestor again (a link) is copied as an empty directory. The
// kernel's error code.
int ReadMediumTree(int drive, MediumImage& image);
// Reads the contents of every file of the tree.
int ReadMediumFiles(int drive, MediumImage& image);
// Reads a diskette image whole into memory, for a copy that waits for the target diskette
// in the same drive before it writes.
int HoldMediumImage(MediumImage& image);

// The bytes the tree takes on a disk of a format (whole clusters), and whether it fits there
// (clusters and root-directory entries).
std::uint64_t BytesOnDisk(const MediumImage& image, const platform::drives::DiskFormat& format);
bool FitsOn(const MediumImage& image, const platform::drives::DiskFormat& format);
// The entries of the tree's root directory (a format holds rootEntries of them at most).
std::uint64_t RootEntries(const MediumImage& image);

// Formats the medium in a drive with the capacity given (its old contents to the trash) and
// writes the image onto it; or, from an image onto an image, puts a byte-for-byte copy of
// the source in the target's place (the old one to the trash). The kernel's error code;
// the path that failed in failedPath. A copy between images answers 30 (read fault) only
// when the source image cannot be read.
int WriteMedium(int drive, const MediumImage& image, const platform::drives::DiskFormat& format,
                platform::drives::TrashReport& trash, std::string& failedPath);

}  // namespace tools
