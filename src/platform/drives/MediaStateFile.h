#pragma once
// Which medium is in each drive, shared with the programs the module runs (DISKCOPY swaps
// diskettes at its prompts): a small file named by DOSUTIL_MEDIA, one "L=N" line a drive of
// several media (N from 1). Once a file is used, every change of slot is written there,
// whole (WholeFile.h: a program reading it meanwhile sees the old or the new text), while
// the file is there; FollowMediaState takes the changes a program made, after it ended,
// reading the file only when its stamp (inode, size, time of change) says it changed.

#include <string>

namespace platform::drives {

inline constexpr const char* kMediaStateVariable = "DOSUTIL_MEDIA";
void UseMediaStateFile(const std::string& path);
// Writes the slots of every drive of several media to the file in use, if any.
void WriteMediaState();
// Puts in each drive the medium the file names; true when any drive's medium changed. A
// line that is not a drive letter, "=" and a slot number of that drive is passed over.
bool FollowMediaState();

}  // namespace platform::drives
