#include "platform/interp/CommandInterpreter.h"

#include <sys/stat.h>

#include "platform/interp/BatchFile.h"
#include "platform/interp/ChildProcess.h"
#include "platform/interp/CommandLineWords.h"
#include "platform/interp/DosMessages.h"
#include "platform/interp/DosEnvironment.h"
#include "platform/interp/HostArguments.h"
#include "platform/interp/ReadOnlyCopies.h"
#include "platform/interp/StagedCopies.h"
#include "platform/drives/DriveMap.h"
#include "platform/kernel/DosKernel.h"
#include "platform/kernel/DriveEnvironment.h"
#include "platform/interp/InternalCommands.h"
#include "platform/interp/ProgramSearch.h"
#include "platform/pc/TeletypeOutput.h"

namespace platform {

namespace {

constexpr std::string_view kBadCommand = "Bad command or file name";
constexpr int kNothingRan = -1;
constexpr std::string_view kCall = "CALL";
constexpr char kQuietMark = '@';

// The exit status of the last program that ran (ERRORLEVEL); the interpreter's own
// commands leave it as it was.
int lastExitStatus = 0;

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

// The DOS message for a word that cannot be held to its drive.
int Refused(int error, int drive) {
  std::string text(kPathNotFound);
  if (error == kernel::kInvalidDrive) text = kInvalidDriveShort;
  if (error == kernel::kAccessDenied) text = kAccessDeniedText;
  if (error == kernel::kWriteProtected) text = DeviceErrorText(error, drive);
  TeletypeWriteLine(text);
  return kNothingRan;
}

// The host directories of the write-protected drives.
std::vector<std::string> WriteProtectedDirectories() {
  std::vector<std::string> dirs;
  for (const drives::DriveMapping& mapping : drives::ConfiguredMappings()) {
    if (mapping.readOnly) dirs.push_back(mapping.directory);
  }
  return dirs;
}

// Whether a program's changes to a file were not kept (or its deletion not done) since the
// user's line began: then the line's messages wait to be read.
bool filesNotKept = false;

void SayNotKept(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) TeletypeWriteLine(line);
  filesNotKept = filesNotKept || !lines.empty();
}

int Started(int status) {
  if (status == kChildNotStarted) return BadCommand();
  if (status >= 0) lastExitStatus = status & 0xFF;
  return status;
}

// The DOS path of the current drive's current directory ("A:\DOCS").
std::string CurrentDosDirectory() {
  std::string path;
  kernel::GetCurrentDirectory(0, path);
  return std::string(1, static_cast<char>('A' + kernel::GetCurrentDrive())) + ":\\" + path;
}

// A host program cannot change a write-protected drive: in a namespace where its folders are
// read-only, or else on read-only copies of its files.
int RunHostChild(ChildCommand child, std::vector<HostArgument>& arguments) {
  const std::vector<std::string> base = child.argv;
  for (const HostArgument& argument : arguments) child.argv.push_back(argument.text);
  child.environment = HostEnvironmentAdditions();
  child.readOnlyDirs = WriteProtectedDirectories();
  const int status = RunChild(child);
  if (status != kChildNotConfined) return Started(status);
  child.readOnlyDirs.clear();
  ReadOnlyCopies copies;
  int drive = 0;
  if (!copies.Make(arguments, drive)) return Refused(kernel::kWriteProtected, drive);
  child.argv = base;
  for (const HostArgument& argument : arguments) child.argv.push_back(argument.text);
  const int copiedStatus = Started(RunChild(child));
  SayNotKept(copies.Dropped());
  return copiedStatus;
}

// A host program gets its arguments held to the drives (HostArguments.h), switches glued to
// a word apart, and files of drives without host paths as staged copies that go back when
// it has ended (StagedCopies.h).
int LaunchHostProgram(ChildCommand child, const std::vector<std::string>& words, StagedCopies& staged) {
  int error = kernel::kOk;
  auto arguments = HostArguments(SplitGluedSwitches(words), child.workingDir, error);
  if (!arguments) return Refused(error, kernel::GetCurrentDrive());
  int drive = kernel::GetCurrentDrive();
  if (!staged.Stage(*arguments, error, drive)) return Refused(error, drive);
  const int status = RunHostChild(std::move(child), *arguments);
  SayNotKept(staged.WriteBack());
  return status;
}

// A program on a drive without host paths runs as a staged copy, in a staged copy of the
// current directory when that is on such a drive too.
int LaunchStagedProgram(const FoundCommand& found, const std::vector<std::string>& arguments) {
  StagedCopies staged;
  int error = kernel::kOk;
  ChildCommand child;
  child.workingDir = CurrentHostDirectory();
  const std::string current = CurrentDosDirectory();
  std::string hostPath;
  bool exists = false;
  if (kernel::ResolveHostPath(current, hostPath, exists) == kernel::kInvalidFunction &&
      !staged.StageDirectory(current, kernel::GetCurrentDrive(), child.workingDir, error)) {
    return Refused(error, kernel::GetCurrentDrive());
  }
  child.program = staged.StageFile(found.staged, found.drive, error);
  if (child.program.empty()) return Refused(error, found.drive);
  struct stat info {};
  if (stat(child.program.c_str(), &info) != 0 || chmod(child.program.c_str(), (info.st_mode & 07777) | S_IXUSR) != 0) {
    return BadCommand();
  }
  child.argv = {child.program};
  return LaunchHostProgram(std::move(child), arguments, staged);
}

int Launch(const FoundCommand& found, const std::vector<std::string>& arguments) {
  if (!found.staged.empty()) return LaunchStagedProgram(found, arguments);
  const ProgramEntry& program = found.program;
  ChildCommand child;
  child.program = program.program;
  child.programFd = found.file.get();
  child.argv = program.words;
  child.workingDir = CurrentHostDirectory();
  if (program.kind == ProgramKind::kHost) {
    StagedCopies staged;
    return LaunchHostProgram(std::move(child), arguments, staged);
  }
  child.argv.insert(child.argv.end(), arguments.begin(), arguments.end());
  child.environment = HostEnvironmentAdditions();
  for (std::string& setting : DriveEnvironment()) child.environment.push_back(std::move(setting));
  return Started(RunChild(child));
}

int RunFound(FoundCommand found, const CommandSplit& command, bool called) {
  std::vector<std::string> arguments = SplitTail(command.tail);
  if (found.kind == FoundCommand::Kind::kProgram) return Launch(found, arguments);
  arguments.insert(arguments.begin(), command.name);
  const auto status = RunBatchFile(std::move(found.file), arguments, called);
  return status ? *status : BadCommand();
}

// Takes a leading CALL from the line: a batch file named after it runs nested, not in the
// caller's place.
bool TakeCall(std::string_view& line) {
  if (line.size() < kCall.size() || UpperCase(line.substr(0, kCall.size())) != kCall) return false;
  const std::string_view rest = line.substr(kCall.size());
  if (!rest.empty() && SplitCommand(rest.substr(0, 1)).name.size() == 1) return false;  // CALLX is no CALL
  line = TrimBlanks(rest);
  return true;
}

int RunLine(const std::string& text) {
  int status = 0;
  std::string_view rest = TrimBlanks(text);
  if (!rest.empty() && rest.front() == kQuietMark) rest = TrimBlanks(rest.substr(1));
  bool called = false;
  while (TakeCall(rest)) called = true;  // "CALL CALL X" is "CALL X"
  const std::string line(rest);
  const CommandSplit command = SplitCommand(line);
  if (line.empty()) return 0;
  if (RunDriveChange(line, status)) return status;
  if (RunInternalCommand(line, status)) return status;
  auto found = FindCommand(command.name, DosPathDirectories());
  if (!found) return BadCommand();
  return RunFound(std::move(*found), command, called);
}

}  // namespace

int LastExitStatus() { return lastExitStatus; }

int RunCommandLine(const std::string& line) {
  CriticalErrorsFail guard;
  return RunLine(line);
}

int RunCommandLine(const std::string& line, ReturnPause pause) {
  filesNotKept = false;
  const int status = RunCommandLine(line);
  // A line that says a file's changes were not kept is read too, whatever the status.
  if (PausesAfter(pause, status) || (pause != ReturnPause::kNever && filesNotKept)) PauseForKey();
  return status;
}

}  // namespace platform
