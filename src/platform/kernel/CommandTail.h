#pragma once
// The running program's command line, as DOS leaves it in the program's segment prefix for
// the program to read: the host's entry sets it (the words after "--", joined by single
// blanks), the run-time reads it.

#include <string>

namespace platform::kernel {

const std::string& ModuleCommandLine();
void SetModuleCommandLine(std::string line);

}  // namespace platform::kernel
