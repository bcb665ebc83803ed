#pragma once
// The drive map: which letters are drives, of which kind, and the medium each one holds
// now; the current drive and each drive's current directory, as DOS keeps them.
//
// The kernel reacts to the map instead of being called by it: a new map (ConfigureDrives)
// raises MapGeneration, after which the kernel closes its handles and forgets its
// searches; a drive whose medium is changed (ChangeMedium, a diskette taken out and
// another put in) gets a new change key, after which the kernel drops that drive's
// searches, as DOS does on a disk change. Open files stay with the medium they were opened
// on.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/drives/DiskCapacity.h"
#include "platform/drives/DriveMedium.h"

namespace platform::drives {

// One mapping as given on the command line, in the environment or in the config file.
struct DriveMapping {
  DriveMapping() = default;
  DriveMapping(int letter, std::string path, bool protectedDisk, std::string sizeName,
               std::vector<std::string> mediaList = {}, int inSlot = 0)
      : drive(letter), directory(std::move(path)), readOnly(protectedDisk), size(std::move(sizeName)),
        media(std::move(mediaList)), slot(inSlot) {}
  int drive = 0;          // 0 = A
  std::string directory;  // host directory or image file (absolute once configured)
  bool readOnly = false;  // a write-protected disk
  std::string size;       // a diskette size name, or empty for the host's own figures
  // A diskette drive of several media (MediaSlots.h): their host paths, "" for an empty
  // slot, and which of them is in the drive (directory is that one). Empty for one medium.
  std::vector<std::string> media;
  int slot = 0;
  // A hard-disk image's partition (image/ImageMedium.h): 1-4 primary, 5... logical; 0 for
  // the first primary FAT partition, or the whole image when it has no partition table.
  int partition = 0;
  bool operator==(const DriveMapping&) const = default;
};

// The kinds of drive, each with its medium (DriveMedium.h).
enum class DriveKind {
  kNone,           // not a drive
  kHostDirectory,  // a host directory (HostDirectoryMedium.h)
  kImage,          // a diskette image file, or no diskette (image/ImageDriveMedium.h)
};

struct Drive {
  bool mapped = false;
  DriveKind kind = DriveKind::kNone;
  std::string directory;               // as mapped, without trailing slashes
  bool readOnly = false;
  const DiskFormat* format = nullptr;  // fixed capacity, or null
  std::shared_ptr<DriveMedium> medium; // what the drive holds now
  std::uint64_t changeKey = 0;         // new whenever the medium is changed
  bool fixedDisk = false;              // a partition of a hard-disk image: no capacity
};

// Replaces the whole map (a new generation): the current drive becomes the first mapped
// one, C: when it is mapped; every current directory is the root.
void ConfigureDrives(const std::vector<DriveMapping>& mappings);
const std::vector<DriveMapping>& ConfiguredMappings();
std::uint64_t MapGeneration();
const Drive& DriveAt(int drive);  // 0 = A; an unmapped drive for letters out of range

// Puts another medium into a mapped drive: a new change key, and the drive's current
// directory back at its root. False for a drive that is not mapped.
bool ChangeMedium(int drive, std::shared_ptr<DriveMedium> medium);
// Puts the medium at a host path into a mapped drive, of the kind the path names: an image
// file (or no diskette for ""), else a host directory; the mapping's options stay.
bool InsertMedium(int drive, const std::string& path);

// A mapping for every FAT partition of the hard-disk images (--disk), lettered from C: on
// as DOS gave them (image/DiskLetters.h), appended; an error line for an image that cannot
// be read or holds no FAT partition, or more partitions than letters.
std::string DiskDriveMappings(const std::vector<std::string>& disks, bool readOnly, std::vector<DriveMapping>& mappings);

// What is wrong with the hard-disk images of the map, one line each, for the start: "L: "
// and why a drive's partition cannot be used, or the image and where its chain of logical
// drives went wrong (once for each image).
std::vector<std::string> DriveProblems();

int CurrentDriveIndex();
void SetCurrentDriveIndex(int drive);
// The current directory of a drive in DOS form without the leading backslash.
const std::string& CurrentDirectoryOf(int drive);
void SetCurrentDirectoryOf(int drive, std::string path);

}  // namespace platform::drives
