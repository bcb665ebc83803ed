#pragma once
// The lines VOL and DIR begin with: " Volume in drive A is LABEL" (or "has no label").

namespace platform {

// drive: 0 = A. False, with the message printed ("Invalid drive specification", a device
// condition's line), when the drive cannot be read.
bool ShowVolumeLines(int drive);

}  // namespace platform
