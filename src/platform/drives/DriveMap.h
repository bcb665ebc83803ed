#pragma once
// The drive map: which letters are drives, over which host directories, with which
// options; the current drive and each drive's current directory, as DOS keeps them.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives/DiskCapacity.h"

namespace platform::kernel {

inline constexpr int kDriveLetters = 26;

// One mapping as given on the command line, in the environment or in the config file.
struct DriveMapping {
  int drive = 0;          // 0 = A
  std::string directory;  // host directory (absolute once configured)
  bool readOnly = false;  // a write-protected disk
  std::string size;       // a diskette size name, or empty for the host's own figures
};

struct Drive {
  bool mapped = false;
  std::string directory;
  bool readOnly = false;
  const DiskFormat* format = nullptr;  // fixed capacity, or null
};

// Replaces the whole map and resets the kernel's state (views, searches, current
// directories, open handles): the current drive becomes the first mapped one, C: when
// it is mapped.
void ConfigureDrives(const std::vector<DriveMapping>& mappings);
const std::vector<DriveMapping>& ConfiguredMappings();
const Drive& DriveAt(int drive);  // 0 = A; an unmapped drive for letters out of range

int CurrentDriveIndex();
void SetCurrentDriveIndex(int drive);
// The current directory of a drive in DOS form without the leading backslash.
const std::string& CurrentDirectoryOf(int drive);
void SetCurrentDirectoryOf(int drive, std::string path);

}  // namespace platform::kernel
