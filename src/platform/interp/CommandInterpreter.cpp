#include "platform/interp/CommandInterpreter.h"

#include "platform/interp/BatchFile.h"
#include "platform/interp/ChildProcess.h"
#include "platform/interp/CommandLineWords.h"
#include "platform/kernel/DosKernel.h"
#include "platform/kernel/DriveEnvironment.h"
#include "platform/interp/InternalCommands.h"
#include "platform/interp/ProgramSearch.h"
#include "platform/pc/TeletypeOutput.h"

namespace platform {

namespace {

constexpr std::string_view kBadCommand = "Bad command or file name";
constexpr int kNothingRan = -1;
constexpr char kSwitchMark = '/';
constexpr std::string_view kCall = "CALL";

// The interpreter asks no one about a drive that is not ready: the request fails.
class CriticalErrorsFail {
 public:
  CriticalErrorsFail() : previous_(kernel::GetCriticalHandler()) {
    kernel::SetCriticalHandler([](int, int) { return kernel::CriticalAction::kFail; });
  }
  ~CriticalErrorsFail() { kernel::SetCriticalHandler(previous_); }
  CriticalErrorsFail(const CriticalErrorsFail&) = delete;
  CriticalErrorsFail& operator=(const CriticalErrorsFail&) = delete;

 private:
  kernel::CriticalHandler previous_;
};

// A host program gets the host path of each argument that names an existing file or
// directory through the 8.3 view; switches and anything else stay as they are.
std::string ForHostProgram(const std::string& word) {
  if (word.empty() || word.front() == kSwitchMark) return word;
  std::uint8_t attributes = 0;
  if (kernel::GetAttributes(word, attributes) != kernel::kOk) return word;
  std::string hostPath;
  if (kernel::ToHostPath(word, hostPath) != kernel::kOk) return word;
  return hostPath;
}

// The host folder of the current drive's current directory; empty when it has none.
std::string CurrentHostDirectory() {
  std::string path;
  if (kernel::GetCurrentDirectory(0, path) != kernel::kOk) return {};
  const std::string dosPath = std::string(1, static_cast<char>('A' + kernel::GetCurrentDrive())) +
                              ":\\" + path;
  std::string hostPath;
  if (kernel::ToHostPath(dosPath, hostPath) != kernel::kOk) return {};
  return hostPath;
}

int BadCommand() {
  TeletypeWriteLine(kBadCommand);
  return kNothingRan;
}

int Launch(const ProgramEntry& program, const OpenedFile& file, const std::vector<std::string>& arguments) {
  ChildCommand child;
  child.program = program.program;
  child.programFd = file.fd();
  child.argv = program.words;
  for (const std::string& word : arguments) {
    child.argv.push_back(program.kind == ProgramKind::kHost ? ForHostProgram(word) : word);
  }
  child.workingDir = CurrentHostDirectory();
  if (program.kind == ProgramKind::kSpeaksDos) child.environment = DriveEnvironment();
  const int status = RunChild(child);
  return status == kNothingRan ? BadCommand() : status;
}

int RunFound(FoundCommand found, const CommandSplit& command, bool called) {
  std::vector<std::string> arguments = SplitTail(command.tail);
  if (found.kind == FoundCommand::Kind::kProgram) return Launch(found.program, found.file, arguments);
  arguments.insert(arguments.begin(), command.name);
  const auto status = RunBatchFile(std::move(found.file), arguments, called);
  return status ? *status : BadCommand();
}

// The command after CALL: a batch file named there runs nested, not in the caller's place.
bool CallArgument(const CommandSplit& command, std::string& argument) {
  if (UpperCase(command.name) != kCall) return false;
  argument = command.tail;
  return true;
}

int RunLine(const std::string& line, bool called) {
  int status = 0;
  if (TrimBlanks(line).empty()) return 0;
  if (RunDriveChange(line, status)) return status;
  const CommandSplit command = SplitCommand(line);
  if (std::string argument; CallArgument(command, argument)) return RunLine(argument, true);
  if (RunChangeDirectory(command, status)) return status;
  auto found = FindCommand(command.name);
  if (!found) return BadCommand();
  return RunFound(std::move(*found), command, called);
}

}  // namespace

int RunCommandLine(const std::string& line) {
  CriticalErrorsFail guard;
  return RunLine(line, false);
}

}  // namespace platform
