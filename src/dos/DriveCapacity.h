#pragma once
// Whether a drive has a fixed capacity (a diskette of a known format), where a file that
// replaces another must be written in its place when both would not fit.

#include <string>

namespace dos {

// -1 for a drive of fixed capacity, 0 for one that takes what its host gives (and for a
// drive that does not exist or an empty text). The drive's media are not touched.
int DriveHasFixedCapacity(const std::string& drive);

}  // namespace dos
