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
  // Host directories the child may not change (write-protected drives): bound read-only in
  // a mount namespace of its own (ReadOnlyMounts.h).
  std::vector<std::string> readOnlyDirs;
};

inline constexpr int kChildNotStarted = -1;
inline constexpr int kChildNotConfined = -2;

// The exit status, 128 + the signal that ended the child, kChildNotStarted when it could not
// be started, or kChildNotConfined (nothing run) when readOnlyDirs were asked for and the
// kernel allows no namespace to hold them.
int RunChild(const ChildCommand& command);

// The environment a child gets: this process's, with the given variables set.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& settings);

}  // namespace platform
