// DISKCOPY: started by the command interpreter with the drive map in its environment.
#include <cstdio>
#include <string>
#include <vector>

#include "DiskCopyProgram.h"
#include "platform/kernel/DriveEnvironment.h"

int main(int argc, char** argv) {
  if (const std::string error = platform::LoadDrivesFromEnvironment(); !error.empty()) {
    std::fprintf(stderr, "DISKCOPY: %s\n", error.c_str());
    return 4;
  }
  const std::vector<std::string> words(argv + 1, argv + argc);
  const auto console = tools::MakeTerminalConsole();
  return tools::RunDiskCopy(words, *console);
}
