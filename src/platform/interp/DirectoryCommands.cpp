// X:, CD/CHDIR, MD/MKDIR and RD/RMDIR.

#include <string>

#include "platform/interp/CommandArguments.h"
#include "platform/interp/CommandSet.h"
#include "platform/interp/DosMessages.h"
#include "platform/interp/DosPaths.h"
#include "platform/kernel/DosKernel.h"
#include "platform/pc/TeletypeOutput.h"

namespace platform {

namespace {

constexpr std::string_view kInvalidDirectory = "Invalid directory";
constexpr std::string_view kUnableToCreate = "Unable to create directory";
// One message in two lines; RunRemoveDirectory prints them one after the other.
constexpr std::string_view kCannotRemove = "Invalid path, not directory,";
constexpr std::string_view kCannotRemoveSecondLine = "or directory not empty";
constexpr std::string_view kRemovingCurrent = "Attempt to remove current directory - ";

// "X:" alone -> 0 for A, else -1.
int DriveOnly(std::string_view text) {
  if (text.size() != 2 || text[1] != ':') return -1;
  // Clearing bit 0x20 turns a small letter into its capital: 'c' (0x63) becomes 'C' (0x43). Other
  // characters may change too, but the range test then refuses them.
  const char letter = static_cast<char>(text[0] & ~0x20);
  return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

// Drive 0 = A; the directory as CD shows it: "C:\DOS".
bool ShowDirectory(int drive) {
  std::string path;
  // The kernel call counts drives from 1 for A, hence the + 1. Its text comes without drive or
  // leading backslash, so an empty one shows as "C:\".
  if (!kernel::DriveMapped(drive) || kernel::GetCurrentDirectory(drive + 1, path) != kernel::kOk) {
    return false;
  }
  TeletypeWriteLine(std::string(1, static_cast<char>('A' + drive)) + ":\\" + path);
  return true;
}

// The one path a directory command takes; false (the message printed) when there is none
// or more than one, or a switch.
bool OnePath(std::string_view tail, std::string& path) {
  const CommandArguments arguments = ParseArguments(tail);
  if (!SwitchesAllowed(arguments, "")) return false;
  if (arguments.words.empty()) {
    TeletypeWriteLine(kRequiredParameterMissing);
    return false;
  }
  if (arguments.words.size() > 1) {
    TeletypeWriteLine(std::string(kTooManyParametersDash) + arguments.words[1]);
    return false;
  }
  path = arguments.words[0];
  return true;
}

// A device condition's line before the command's own message.
void ShowDeviceError(int code, const std::string& path) {
  // DeviceErrorText gives an empty text for a code that is no device condition, and then no line
  // appears.
  const std::string device = DeviceErrorText(code, DriveOfPath(path));
  if (!device.empty()) TeletypeWriteLine(device);
}

}  // namespace

// Success is judged by asking for the current drive afterwards, so a drive that is not mapped and
// a change that did not take effect end in the same message.
int RunChangeDrive(int drive) {
  if (kernel::DriveMapped(drive)) kernel::SetCurrentDrive(drive);
  return kernel::GetCurrentDrive() == drive ? 0 : FailWith(kInvalidDriveShort);
}

int RunChangeDirectory(std::string_view tail) {
  const CommandArguments arguments = ParseArguments(tail);
  if (!SwitchesAllowed(arguments, "")) return kCommandFailed;
  const std::vector<std::string>& words = arguments.words;
  if (words.empty()) return ShowDirectory(kernel::GetCurrentDrive()) ? 0 : FailWith(kInvalidDriveShort);
  if (words.size() > 1) return FailWith(std::string(kTooManyParametersDash) + words[1]);
  // Must come before ChangeDirectory: "CD D:" shows the directory of D and changes nothing.
  if (const int drive = DriveOnly(words[0]); drive >= 0) {
    return ShowDirectory(drive) ? 0 : FailWith(kInvalidDriveShort);
  }
  const int code = kernel::ChangeDirectory(words[0]);
  if (code == kernel::kOk) return 0;
  return FailWith(code == kernel::kInvalidDrive ? kInvalidDriveShort : kInvalidDirectory);
}

// A bad drive is answered first and alone; other failures may get a device line ahead of the
// general message.
int RunMakeDirectory(std::string_view tail) {
  std::string path;
  if (!OnePath(tail, path)) return kCommandFailed;
  const int code = kernel::MakeDirectory(path);
  if (code == kernel::kOk) return 0;
  if (code == kernel::kInvalidDrive) return FailWith(kInvalidDriveText);
  ShowDeviceError(code, path);
  return FailWith(kUnableToCreate);
}

int RunRemoveDirectory(std::string_view tail) {
  std::string path;
  if (!OnePath(tail, path)) return kCommandFailed;
  const int code = kernel::RemoveDirectory(path);
  if (code == kernel::kOk) return 0;
  if (code == kernel::kInvalidDrive) return FailWith(kInvalidDriveText);
  if (code == kernel::kCurrentDirectory) {
    // FullDosPath leaves its output untouched when it fails, so starting from the typed path gives
    // the message a name either way.
    std::string full = path;
    FullDosPath(path, full);
    return FailWith(std::string(kRemovingCurrent) + full);
  }
  ShowDeviceError(code, path);
  // The first line is only written; FailWith writes the second and supplies the status.
  TeletypeWriteLine(kCannotRemove);
  return FailWith(kCannotRemoveSecondLine);
}

}  // namespace platform
