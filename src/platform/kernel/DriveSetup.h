#pragma once
// Setting the kernel's drives up from the options (DriveOptions.h), and the start directory.

#include <string>

#include "platform/drives/DriveOptions.h"

namespace platform {

// Configures the drives and the start directory; an error line for the user, or empty.
// With no drive configured anywhere, C: is the home directory. The start directory is
// --cwd, else the file's cwd, else the DOS path of the host's current directory when it
// lies inside a mapped drive, else the root of C: (or of the first drive).
std::string SetUpDrives(const DriveSetupRequest& request);

// Makes "L:\PATH" the current drive and directory; an error line, or empty.
std::string ApplyStartDirectory(const std::string& dosPath);

}  // namespace platform
