#pragma once
// The DOS-like command interpreter: internal drive change ("C:"), CD (also "CD\PATH") and
// CALL (runs a batch file nested, see BatchFile.h), then the program table, then the
// current directory (.COM, .EXE, .BAT). Host programs are
// exec'd with an argument vector, never through a host shell.

#include <string>

namespace platform {

// Runs a command line and waits for it; the program's exit status, or -1 when nothing ran
// ("Bad command or file name" is printed then).
int RunCommandLine(const std::string& line);

// The program table: a name the module runs (FORMAT, DISKCOPY, BRISANOT, TORMELIK, POVILARN,
// KALDUMER) and the host command that stands for it.
void SetProgram(const std::string& name, const std::string& hostCommand);

}  // namespace platform
