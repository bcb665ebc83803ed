#pragma once
// The program's entry on the host: options, back end, the module, and the terminal given
// back whatever ends the program.

#include <string>

namespace platform {

using ModuleEntry = int (*)();

// Runs the module, or the key and mouse check when entry is null or --keys is given.
int HostMain(int argc, char** argv, ModuleEntry entry);

}  // namespace platform
