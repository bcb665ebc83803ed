#pragma once
// The command interpreter's own commands. A command's name ends where DOS ends it: at a
// blank, a tab, a switch or a separator, and also at "." and "\" ("ECHO.", "CD\DOS",
// "CD..", "DIR\DOCS" are commands with their tails). Each file of the set holds one command
// or one group:
//   DirectoryCommands  X:, CD/CHDIR, MD/MKDIR, RD/RMDIR
//   DirCommand         DIR
//   CopyCommand        COPY
//   FileCommands       TYPE, DEL/ERASE, REN/RENAME
//   EnvironmentCommands SET, PATH
//   SystemCommands     VER, VOL, CLS, TIME, DATE
//   BatchCommands      ECHO, REM, PAUSE, GOTO, SHIFT, EXIT, IF, FOR
// (CALL is the interpreter's dispatch itself, CommandInterpreter.cpp.) All of them reach
// the disks through the kernel, so its confinement, 8.3 names and write protection hold.

#include <string_view>

namespace platform {

// Runs the line when it names one of the commands; whether it did, and its exit status.
bool RunInternalCommand(std::string_view line, int& status);

// "X:" alone: X becomes the current drive.
bool RunDriveChange(std::string_view line, int& status);

}  // namespace platform
