#pragma once
// Finding what a command name stands for: the program table for a bare name, then the
// current directory (or the directory the name gives) as DOS searches it: NAME.COM,
// NAME.EXE, NAME.BAT, through the 8.3 view. A .COM or .EXE found there runs when its host
// file is executable; a .BAT is read by the interpreter itself.

#include <optional>
#include <string>

#include "platform/interp/ProgramTable.h"

namespace platform {

struct FoundCommand {
  enum class Kind { kProgram, kBatchFile } kind = Kind::kProgram;
  ProgramEntry program;   // for kProgram
  std::string batchFile;  // for kBatchFile: the host path
};

std::optional<FoundCommand> FindCommand(const std::string& name);

}  // namespace platform
