#pragma once
// A mark between programs that a file is in use: an open-file-description lock on the
// whole file (fcntl F_OFD_SETLK), which holds while any descriptor of that one open of the
// file stays open and goes with the program that holds it, however it ends. Programs that
// sweep files away (the module's temporaries) take the same mark before they delete, and
// leave a file another holds. A mark may also cover a few bytes only (one for each file
// of a disk image, past the image's end): marks on other bytes do not meet it.

#include <cstdint>

namespace platform::drives {

enum class InUseMark { kTaken, kHeldElsewhere, kNotKept };

// Takes the mark on fd, an open of the file for writing, without waiting: kHeldElsewhere
// when another open of the file holds it, kNotKept where the file system keeps no locks.
InUseMark MarkInUse(int fd);

// The same on length bytes from start (within an off_t) alone; ReleaseMark lets go of them,
// what this open holds on other bytes staying.
InUseMark MarkBytesInUse(int fd, std::uint64_t start, std::uint64_t length);
void ReleaseMark(int fd, std::uint64_t start, std::uint64_t length);

// A shared mark on those bytes (a read lock; fd may be open for reading only): others take
// shared marks beside it, while MarkBytesInUse meets it as held. On bytes this open marks
// in use already, the mark becomes a shared one.
InUseMark MarkBytesShared(int fd, std::uint64_t start, std::uint64_t length);

}  // namespace platform::drives
