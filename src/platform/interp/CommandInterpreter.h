#pragma once
// The DOS-like command interpreter: a leading @ is dropped; the drive change ("C:"), CALL
// (runs a batch file nested, see BatchFile.h) and the internal commands
// (InternalCommands.h) are its own; other names are programs and batch files, found as
// ProgramSearch.h says. Host programs are exec'd with an argument vector, never through a
// host shell, and get the DOS environment's variables as additions (DosEnvironment.h).

#include <string>

#include "platform/interp/ReturnPause.h"

namespace platform {

// Runs a command line and waits for it; the program's exit status, or -1 when nothing ran
// ("Bad command or file name" is printed then). With a pause, a line the user started
// then waits for a key when it should (ReturnPause.h).
int RunCommandLine(const std::string& line);
int RunCommandLine(const std::string& line, ReturnPause pause);

// The exit status (0-255) of the last program that ran, as IF ERRORLEVEL tests it; 0 before
// any. The interpreter's own commands and names that ran nothing leave it as it was.
int LastExitStatus();

// The program table: a name the module runs (FORMAT, DISKCOPY, BRISANOT, TORMELIK, POVILARN,
// KALDUMER) and the host command that stands for it.
void SetProgram(const std::string& name, const std::string& hostCommand);

}  // namespace platform
