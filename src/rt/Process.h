#pragma once
// Processes and the program's setting: run a command line through the command interpreter
// and wait for it; the module's command line; free text memory.

#include <cstdint>
#include <string>

namespace rt {

// Runs the line through the command interpreter and waits for it to end.
void RunCommand(const std::string& commandLine);
// A line the user started (Start, View, Edit): afterwards the interpreter waits for a key
// with "Press any key to return to the file list" on the last row, always for a batch
// file, else when the program could not be started or ended with a status other than 0,
// so that what it printed is read before the screen comes back.
void RunUserCommand(const std::string& commandLine, bool batchFile);
// The text after the program name, in capitals, without surrounding blanks.
std::string CommandLine();
// Bytes free for texts; a fixed amount large enough for every buffer the module sizes from it.
std::int32_t FreeTextMemory(bool compact);

}  // namespace rt
