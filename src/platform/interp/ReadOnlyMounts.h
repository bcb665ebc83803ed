#pragma once
// Holding a host program to write-protected drives: the child gets a mount namespace of its
// own (inside a user namespace of its own when this process may not make one without), in
// which the directory of every write-protected drive is bound read-only over itself. The
// program then cannot change anything on those drives, by any name; nothing changes for
// any other process. Where the kernel allows no such namespace, the interpreter falls back
// to temporary copies (CommandInterpreter.cpp).

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

struct ConfinedStart {
  std::string program;            // the path to exec (or /proc/self/fd/N)
  int keepFd = -1;                // a descriptor to keep open across the exec (a script's)
  std::string workingDir;         // empty: stay
  std::string terminal;           // a terminal of its own (its name), else this program's
  std::vector<std::string> readOnlyDirs;
  char* const* argv = nullptr;
  char* const* envp = nullptr;
  const int* defaultSignals = nullptr;  // set to their default action in the child
  int defaultSignalCount = 0;
};

enum class ConfinedResult { kStarted, kNoNamespace, kFailed };

// Forks and execs the program confined so. kNoNamespace (the child already gone) when the
// namespace or the read-only binds could not be made; kFailed when the program could not
// be started.
ConfinedResult StartConfined(const ConfinedStart& start, pid_t& pid);

// For tests: false makes StartConfined answer kNoNamespace at once, as a kernel without
// user namespaces would.
void AllowMountNamespaces(bool allow);

}  // namespace platform
