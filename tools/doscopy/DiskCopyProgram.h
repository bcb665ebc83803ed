#pragma once
// DISKCOPY, the operating system's whole-diskette copy program, for this platform's
// diskette drives: "DISKCOPY A: B:" copies everything on the diskette in A: onto the one in
// B: (files and directories with their attributes, dates and times, and the diskette's
// capacity); the target's earlier contents go to the user's trash. With one drive twice
// ("DISKCOPY A: A:") it reads the source diskette, then asks for the target one. One drive
// alone copies it onto itself; no drive at all is the current drive.
//
// Refused: drives that are no diskette drives, a source diskette that is not there, and
// one whose files do not fit the target drive.

#include <string>
#include <vector>

#include "ToolConsole.h"

namespace tools {

// The whole program; its exit status (0 copied, 3 a copy that failed, 4 refused drives).
int RunDiskCopy(const std::vector<std::string>& words, ToolConsole& console);

}  // namespace tools
