#pragma once
// Format Diskettes: the kind of disk (data or system), the drive (A:, B: or a letter typed
// under Other, never C:) and the capacity from three pop-up menus, then the operating
// system's format program, "FORMAT A:/N:9/T:80/S" and the like, run through the command
// interpreter and waited for. Every way back but the ones that end the command leads to the
// kind menu on a fresh backdrop.

#include <string>

namespace diskutil {

void FormatDiskettes();

// The command line for a kind (1 standard, 2 system), a drive text ("A:") and a capacity
// (1 the drive's standard, 2 360 KB, 3 720 KB): "FORMAT " + drive + switches, no blank
// between the drive and the switches.
std::string FormatCommandLine(int kind, const std::string& drive, int capacity);

}  // namespace diskutil
