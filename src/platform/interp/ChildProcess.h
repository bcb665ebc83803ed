#pragma once
// Runs a host program and waits for it: exec'd with an argument vector (never through a
// shell), in a given folder, with extra environment variables, the terminal handed over to
// it and taken back afterwards, Ctrl-C and Ctrl-\ typed meanwhile left to the child, and
// the child ended with this program when it is told to end (terminal/TerminalSignals.h).

#include <string>
#include <vector>

namespace platform {

struct ChildCommand {
  std::string program;             // the file to exec
  int programFd = -1;              // else an open file to exec (program then only names it)
  std::vector<std::string> argv;   // argv[0] first
  std::string workingDir;          // empty: the current folder
  std::vector<std::string> environment;  // "NAME=value", replacing variables of that name
};

// The exit status, 128 + the signal that ended the child, or -1 when it could not be started.
int RunChild(const ChildCommand& command);

// The environment a child gets: this process's, with the given variables set.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& settings);

}  // namespace platform
