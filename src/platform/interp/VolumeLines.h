#pragma once
// The lines VOL and DIR begin with: " Volume in drive A is LABEL" (or "has no label"), and
// " Volume Serial Number is 1A2B-3C4D" where the disk has a serial number.

namespace platform {

// drive: 0 = A. False, with the message printed (the invalid-drive line, a device
// condition's line), when the drive cannot be read.
// The number of lines written goes to lines.
bool ShowVolumeLines(int drive, int& lines);

}  // namespace platform
