#pragma once
// FORMAT, the operating system's format program, for the drives of this platform: it formats
// diskette drives only (drives mapped with a capacity), never C:. Formatting sends what the
// diskette held to the user's trash and gives the diskette the capacity asked for, which it
// keeps until it is formatted again.
// On a drive that holds a diskette image, formatting writes a fresh FAT12 file system of the
// asked format into a new image file (the old image to the trash; a missing one is made),
// and every diskette format is taken, the image's own being the default.
//
//   FORMAT A:            the drive's own capacity
//   FORMAT A:/4          360K in a 5 1/4-inch drive
//   FORMAT A:/N:9/T:80   720K in a 3 1/2-inch drive (other /N:/T: pairs of a known format too)
//   .../S                a system disk: there are no system files to transfer here, which the
//                        program says; the disk is a data disk
//
// The drive and the switches may stand in one word or several ("A:/4", "A: /4").

#include <optional>
#include <string>
#include <vector>

#include "ToolConsole.h"
#include "platform/drives/DiskCapacity.h"

namespace tools {

struct FormatRequest {
  int drive = -1;  // 0 = A
  bool system = false;
  bool quarterSwitch = false;  // "/4"
  int tracks = 0;              // "/T:n", 0 when not given
  int sectors = 0;             // "/N:n", 0 when not given
};

// Reads the command line's words; an error text for the user, or empty.
std::string ParseFormatArguments(const std::vector<std::string>& words, FormatRequest& request);

// The capacity a request gives a diskette in a drive of capacity `drive`; null with an
// error text when the drive does not take it. anyDiskette: a drive that takes every format
// (an image file), drive being only its default.
const platform::drives::DiskFormat* CapacityFor(const FormatRequest& request, const platform::drives::DiskFormat& drive,
                                             std::string& error, bool anyDiskette = false);

// The whole program; its exit status (0 when the last diskette was formatted, 4 when
// nothing could be, 3 when the input ended before a diskette was).
int RunFormat(const std::vector<std::string>& words, ToolConsole& console);

}  // namespace tools
