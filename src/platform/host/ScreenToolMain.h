#pragma once
// The entry of a full-screen program the module starts (the file finder): the drive map and
// current directories from the environment the interpreter passes, its words as the
// module's command line, the terminal (or, for tests, a headless script named by the
// variable given) as the screen, and the terminal given back whatever ends the program.

#include <string>

namespace platform {

using ScreenToolEntry = int (*)();

// Runs entry; its status, or 2 with one line on stderr when the set-up fails.
int ScreenToolMain(int argc, char** argv, const std::string& name, const char* headlessVariable,
                   ScreenToolEntry entry);

}  // namespace platform
