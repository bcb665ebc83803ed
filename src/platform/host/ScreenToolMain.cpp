/*
 * Readies drives, command line and screen in that order, then runs the entry function and passes
 * its status on. A set-up step that fails returns 2 before entry is reached.
 */
#include "platform/host/ScreenToolMain.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/headless/HeadlessBackend.h"
#include "platform/host/HostMain.h"
#include "platform/kernel/CommandTail.h"
#include "platform/kernel/DriveEnvironment.h"
#include "platform/pc/Backend.h"
#include "platform/terminal/TerminalBackend.h"
#include "platform/terminal/TerminalSignals.h"

namespace platform {

namespace {

int Fail(const std::string& name, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", name.c_str(), message.c_str());
  return 2;
}

}  // namespace

int ScreenToolMain(int argc, char** argv, const std::string& name, const char* headlessVariable, ScreenToolEntry entry) {
  terminal::IgnoreWriteSignals();
  if (std::string error = LoadDrivesFromEnvironment(); !error.empty()) return Fail(name, error);
  std::string words;
  // Joined with single blanks, so the bounds between arguments are lost: "A" and "B C" become "A B
  // C".
  for (int i = 1; i < argc; ++i) words += (i > 1 ? " " : "") + std::string(argv[i]);
  kernel::SetModuleCommandLine(words);
  std::unique_ptr<Backend> backend;
  std::string error;
  // A variable set to nothing counts as unset and gets the terminal.
  if (const char* script = std::getenv(headlessVariable); script && *script) {
    terminal::InstallEndingSignalHandlers();  // the clean-ups of the run's own files, as on a terminal
    backend = MakeHeadlessBackend(script, error);
  } else {
    backend = MakeTerminalBackend(error);
  }
  if (!backend) return Fail(name, error);
  InstallBackend(std::move(backend));
  // Covers an entry that calls exit instead of returning. After a plain return the shutdown below
  // comes first and this one runs again at exit, so ShutdownBackend has to bear a second call.
  std::atexit(ShutdownBackend);
  const int status = entry();
  ShutdownBackend();
  return status;
}

}  // namespace platform
