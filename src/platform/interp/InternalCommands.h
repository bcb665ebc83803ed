#pragma once
// The command interpreter's own commands: a drive change ("C:") and CD (also CHDIR, and the
// forms written without a blank: "CD\DOS", "CD.."). Each answers whether the line was one
// of them, and leaves its exit status.

#include <string>

#include "platform/interp/CommandLineWords.h"

namespace platform {

// "X:" alone: X becomes the current drive.
bool RunDriveChange(const std::string& line, int& status);

// CD alone shows the current drive's directory; "CD X:" shows drive X's; "CD path" changes
// the directory of the path's drive (with a drive letter, the current drive stays).
bool RunChangeDirectory(const CommandSplit& command, int& status);

}  // namespace platform
