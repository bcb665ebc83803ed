#include "platform/host/HostMain.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/pc/AsciiCase.h"
#include "platform/pc/Backend.h"
#include "platform/kernel/CommandTail.h"
#include "platform/kernel/DriveSetup.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/interp/CommandInterpreter.h"
#include "platform/interp/ProgramTable.h"
#include "platform/host/FirstRunSetup.h"
#include "platform/host/HostOptions.h"
#include "platform/host/InterpreterCheck.h"
#include "platform/host/KeyCheck.h"
#include "platform/host/MediaChangeKey.h"
#include "platform/pc/MouseDriver.h"
#include "platform/terminal/TerminalBackend.h"
#include "platform/terminal/TerminalSignals.h"

namespace platform {

namespace {

// The module's exit status when it refuses to start.
constexpr int kRefusedStatus = 1;

int Fail(const std::string& message) {
  std::fprintf(stderr, "dosutil: %s\n", message.c_str());
  return 2;
}

// How the user starts this program again: by name when it was found on PATH.
std::string StartCommand(const char* argv0) {
  std::string program = argv0 ? argv0 : "dosutil";
  if (program.find('/') != std::string::npos) {
    if (char* real = realpath(program.c_str(), nullptr)) {
      program = real;
      std::free(real);
    }
    if (program.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+") !=
        std::string::npos) {
      std::string quoted = "'";
      for (const char c : program) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
      program = quoted + "'";
    }
  }
  return program + " -- " + DOSUTIL_LAUNCH_TAG;
}

// Whether the module's command line is its launch tag, as the module compares them (blanks
// around it dropped, capitals).
bool IsLaunchTag(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  return AsciiUpper(line.substr(first, line.find_last_not_of(' ') - first + 1)) == DOSUTIL_LAUNCH_TAG;
}

// The module refuses to start without its launch tag: that is its message, on screen.
// Someone at a terminal is also told how to start it.
void HintAtRefusedStart(const char* argv0) {
  if (!::isatty(STDERR_FILENO)) return;
  std::fprintf(stderr, "dosutil: it is started with its launch tag: %s (see --help)\n", StartCommand(argv0).c_str());
}

std::string JoinWords(const std::vector<std::string>& words) {
  std::string line;
  for (const auto& word : words) {
    if (!line.empty()) line += ' ';
    line += word;
  }
  return line;
}

// The config file's program lines pass the checks --program values pass.
std::string CheckConfiguredPrograms() {
  const auto& programs = ConfiguredPrograms();
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const std::string error = ProgramSettingError(programs[i].first, programs[i].second);
    if (!error.empty()) return ConfiguredProgramPlaces()[i] + ": program " + error;
  }
  return {};
}

}  // namespace

// Where the terminal is not taken after all, Ctrl-C and Ctrl-\ are signals as usual.
struct KeyboardSignalsBack {
  ~KeyboardSignalsBack() { terminal::ReleaseKeyboardSignals(false); }
};

int HostMain(int argc, char** argv, ModuleEntry entry) {
  // Until the terminal is taken, Ctrl-C and Ctrl-\ typed at it are held for the module,
  // whose keys they are.
  terminal::HoldKeyboardSignals();
  const KeyboardSignalsBack keyboardSignalsBack;
  // A write to a closed pipe or past the file-size limit fails (a full disk) rather than
  // ending the program with the terminal still taken.
  terminal::IgnoreWriteSignals();
  HostOptions options;
  if (std::string error = ParseHostOptions(argc, argv, options); !error.empty()) return Fail(error);
  if (options.help) {
    std::fputs(HostUsage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("dosutil %s\n", DOSUTIL_VERSION);
    return 0;
  }

  if (options.setup) {
    terminal::ReleaseKeyboardSignals(false);
    return RunFirstRunSetup(DefaultFirstRunPlaces(options.setupDir), StartCommand(argv[0]), stdin, stdout, stderr);
  }

  DriveSetupRequest drives;
  drives.drives = options.drives;
  drives.disks = options.disks;
  drives.configFile = options.config;
  drives.configGiven = options.configGiven;
  drives.cwd = options.cwd;
  if (std::string error = SetUpDrives(drives); !error.empty()) return Fail(error);
  for (const std::string& problem : drives::DriveProblems()) std::fprintf(stderr, "dosutil: %s\n", problem.c_str());
  if (std::string error = CheckConfiguredPrograms(); !error.empty()) return Fail(error);

  std::unique_ptr<Backend> backend;
  std::string error;
  if (const char* script = std::getenv(kHeadlessScriptVariable); script && *script) {
    // No terminal to give back, but an ending signal still removes the run's own files.
    terminal::InstallEndingSignalHandlers();
    terminal::ReleaseKeyboardSignals(false);
    backend = MakeHeadlessBackend(script, error);
  } else {
    backend = MakeTerminalBackend(error, options.colors == "bold"     ? BrightChoice::kBold
                                         : options.colors == "bright" ? BrightChoice::kBright
                                                                      : BrightChoice::kAuto);
  }
  if (!backend) return Fail(error);

  // The program table: the config file's lines, then --program, which wins.
  for (const auto& [name, command] : ConfiguredPrograms()) SetProgram(name, command);
  for (const auto& [name, command] : options.programs) SetProgram(name, command);
  mouse::SetEnabled(!options.noMouse);
  SetTitlesEnabled(!options.noTitle);
  kernel::SetModuleCommandLine(JoinWords(options.moduleWords));
  InstallBackend(std::move(backend));
  std::atexit(ShutdownBackend);
  InstallMediaChangeKey();

  int status = 0;
  if (!options.interpreterCheck.empty()) {
    status = RunInterpreterCheck(options.interpreterCheck);
  } else {
    status = (options.keys || entry == nullptr) ? RunKeyCheck() : entry();
  }
  ShutdownBackend();
  if (entry != nullptr && !options.keys && options.interpreterCheck.empty() && status == kRefusedStatus &&
      !IsLaunchTag(kernel::ModuleCommandLine()))
    HintAtRefusedStart(argv[0]);
  return status;
}

}  // namespace platform
