#pragma once
// Finding what a command name stands for, in the order DOS searches: a bare name first in
// the current directory (NAME.COM, NAME.EXE, NAME.BAT, through the 8.3 view), then in each
// directory PATH names, then in the program table; a name with a drive or a
// directory only there. A file found on a host directory is opened once, beneath its drive
// (no link out of it, no FIFO or device), and that open file is what runs or is read: a
// .COM or .EXE runs when it is executable; a .BAT is read by the interpreter itself. On a
// drive without host paths (an image) a .BAT is read through the kernel into a file of the
// interpreter's own, and a .COM or .EXE is found by its full DOS path, for the interpreter
// to run a staged copy of it (StagedCopies.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives/HostFd.h"
#include "platform/interp/ProgramTable.h"

namespace platform {

struct FoundCommand {
  enum class Kind { kProgram, kBatchFile } kind = Kind::kProgram;
  ProgramEntry program;  // for kProgram (program.program names the file for argv[0])
  drives::HostFd file;   // a program or batch file found on a drive
  std::string staged;    // a program on a drive without host paths: its full DOS path
  int drive = -1;        // and its drive
};

// pathDirectories: the DOS directories PATH names (DosEnvironment.h), in their order.
std::optional<FoundCommand> FindCommand(const std::string& name, const std::vector<std::string>& pathDirectories = {});

}  // namespace platform
