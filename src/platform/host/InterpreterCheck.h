#pragma once
// The interpreter check (dosutil --interpreter-check LINE), a diagnostic: shows a screen,
// runs one command line through the command interpreter as the module would (the terminal
// handed to the program and taken back), then shows a second screen with the exit status
// over what was there, and ends on a key. It shows that a host program gets its DOS paths
// as host paths and that the screen comes back after it.

#include <string>

namespace platform {

int RunInterpreterCheck(const std::string& line);

}  // namespace platform
