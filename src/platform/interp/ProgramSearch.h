#pragma once
// Finding what a command name stands for: the program table for a bare name, then the
// current directory (or the directory the name gives) as DOS searches it: NAME.COM,
// NAME.EXE, NAME.BAT, through the 8.3 view. A file found there is opened once, beneath its
// drive (no link out of it, no FIFO or device), and that open file is what runs or is read:
// a .COM or .EXE runs when it is executable; a .BAT is read by the interpreter itself.

#include <optional>
#include <string>

#include "platform/drives/HostFd.h"
#include "platform/interp/ProgramTable.h"

namespace platform {

struct FoundCommand {
  enum class Kind { kProgram, kBatchFile } kind = Kind::kProgram;
  ProgramEntry program;  // for kProgram (program.program names the file for argv[0])
  drives::HostFd file;   // a program or batch file found on a drive
};

std::optional<FoundCommand> FindCommand(const std::string& name);

}  // namespace platform
