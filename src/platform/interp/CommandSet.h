#pragma once
// The internal commands, each given the tail of its line as typed (the characters after
// the command's name; InternalCommands.h). Each answers its exit status.

#include <string_view>

namespace platform {

int RunChangeDrive(int drive);                   // X: (0 = A)
int RunChangeDirectory(std::string_view tail);  // CD, CHDIR
int RunMakeDirectory(std::string_view tail);    // MD, MKDIR
int RunRemoveDirectory(std::string_view tail);  // RD, RMDIR
int RunDir(std::string_view tail);
int RunCopy(std::string_view tail);
int RunType(std::string_view tail);
int RunDelete(std::string_view tail);  // DEL, ERASE
int RunRename(std::string_view tail);  // REN, RENAME
int RunSet(std::string_view tail);
int RunPath(std::string_view tail);
int RunPrompt(std::string_view tail);
int RunVersion(std::string_view tail);  // VER
int RunVolume(std::string_view tail);   // VOL
int RunClearScreen(std::string_view tail);  // CLS
int RunTime(std::string_view tail);
int RunDate(std::string_view tail);
int RunEcho(std::string_view tail);
int RunRemark(std::string_view tail);  // REM
int RunPause(std::string_view tail);
int RunGoTo(std::string_view tail);
int RunShift(std::string_view tail);
int RunExit(std::string_view tail);
int RunIf(std::string_view tail);
int RunFor(std::string_view tail);

}  // namespace platform
