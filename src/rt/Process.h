#pragma once
// Processes and the program's setting: run a command line through the command interpreter
// and wait for it; the module's command line; free text memory.

#include <cstdint>
#include <string>

namespace rt {

// Runs the line through the command interpreter and waits for it to end.
void RunCommand(const std::string& commandLine);
// The text after the program name, in capitals, without surrounding blanks.
std::string CommandLine();
// Bytes free for texts; a fixed amount large enough for every buffer the module sizes from it.
std::int32_t FreeTextMemory(bool compact);

}  // namespace rt
