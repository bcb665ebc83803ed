#include "platform/interp/InternalCommands.h"

#include <array>
#include <string_view>

#include "platform/kernel/DosKernel.h"
#include "platform/pc/TeletypeOutput.h"

namespace platform {

namespace {

constexpr std::string_view kInvalidDrive = "Invalid drive";
constexpr std::string_view kInvalidDirectory = "Invalid directory";
constexpr std::string_view kTooManyParameters = "Too many parameters";
constexpr std::array<std::string_view, 2> kChangeDirectoryNames{"CHDIR", "CD"};

constexpr int kFailed = 1;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "X:" -> 0 for A, else -1.
int DriveOnly(std::string_view text) {
  if (text.size() != 2 || !IsLetter(text[0]) || text[1] != ':') return -1;
  return UpperCase(text.substr(0, 1))[0] - 'A';
}

int Fail(std::string_view message) {
  TeletypeWriteLine(message);
  return kFailed;
}

// Drive 0 = A; the directory as CD shows it: "C:\DOS".
bool ShowDirectory(int drive) {
  std::string path;
  if (!kernel::DriveMapped(drive) || kernel::GetCurrentDirectory(drive + 1, path) != kernel::kOk) {
    return false;
  }
  TeletypeWriteLine(std::string(1, static_cast<char>('A' + drive)) + ":\\" + path);
  return true;
}

// The text after CD or CHDIR when the command is one of them.
bool ChangeDirectoryArgument(const CommandSplit& command, std::string& argument) {
  const std::string upper = UpperCase(command.name);
  for (std::string_view name : kChangeDirectoryNames) {
    if (!upper.starts_with(name)) continue;
    const std::string_view rest = std::string_view(command.name).substr(name.size());
    if (!rest.empty() && rest.front() != '\\' && rest.front() != '.') continue;
    argument = std::string(rest) + command.tail;
    return true;
  }
  return false;
}

int ChangeDirectory(const std::string& argument) {
  const std::vector<std::string> words = SplitTail(argument);
  if (words.empty()) return ShowDirectory(kernel::GetCurrentDrive()) ? 0 : Fail(kInvalidDrive);
  if (words.size() > 1) return Fail(kTooManyParameters);
  if (const int drive = DriveOnly(words[0]); drive >= 0) {
    return ShowDirectory(drive) ? 0 : Fail(kInvalidDrive);
  }
  const int code = kernel::ChangeDirectory(words[0]);
  if (code == kernel::kOk) return 0;
  return Fail(code == kernel::kInvalidDrive ? kInvalidDrive : kInvalidDirectory);
}

}  // namespace

bool RunDriveChange(const std::string& line, int& status) {
  const int drive = DriveOnly(TrimBlanks(line));
  if (drive < 0) return false;
  if (kernel::DriveMapped(drive)) kernel::SetCurrentDrive(drive);
  status = kernel::GetCurrentDrive() == drive ? 0 : Fail(kInvalidDrive);
  return true;
}

bool RunChangeDirectory(const CommandSplit& command, int& status) {
  std::string argument;
  if (!ChangeDirectoryArgument(command, argument)) return false;
  status = ChangeDirectory(argument);
  return true;
}

}  // namespace platform
