#pragma once
// Whether a diskette drive's directory holds another drive: formatting it, or copying a
// diskette onto it, moves everything in that directory to the trash, the other drive too.

#include <string>

namespace tools {

// The first other mapped drive (0 = A) whose directory is the directory of drive, or lies
// inside it; -1 when there is none.
int DriveHeldBy(int drive);

// The refusal for a program that would empty drive's directory ("FORMAT", "DISKCOPY"), or
// empty when the directory holds no other drive.
std::string HeldDriveRefusal(int drive, const std::string& program);

}  // namespace tools
