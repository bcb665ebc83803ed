// TYPE, DEL/ERASE and REN/RENAME.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/interp/CommandArguments.h"
#include "platform/interp/CommandSet.h"
#include "platform/interp/DosMessages.h"
#include "platform/interp/DosPaths.h"
#include "platform/interp/InterpreterConsole.h"
#include "platform/interp/WildcardNames.h"
#include "platform/kernel/DosKernel.h"
#include "platform/kernel/Wildcard.h"
#include "platform/pc/TeletypeOutput.h"

namespace platform {

namespace {

constexpr std::string_view kInvalidFilename = "Invalid filename or file not found";
constexpr std::string_view kDuplicateOrNotFound = "Duplicate file name or file not found";
constexpr std::string_view kInvalidParameter = "Invalid parameter";
constexpr std::string_view kAllFilesWarning = "All files in directory will be deleted!";
constexpr std::string_view kAreYouSure = "Are you sure (Y/N)?";
constexpr std::string_view kDeleteQuestion = ",    Delete (Y/N)?";
// TYPE stops at the first of these, so bytes after it in the file are not shown.
constexpr char kEndOfText = '\x1A';
constexpr std::size_t kTypeChunk = 4096;
constexpr char kOnlyArgument = 0;

// The one word a command takes; false (the message printed) when there is none or more.
bool OneWord(const CommandArguments& arguments, std::string& word) {
  if (arguments.words.empty()) {
    TeletypeWriteLine(kRequiredParameterMissing);
    return false;
  }
  if (arguments.words.size() > 1) {
    TeletypeWriteLine(std::string(kTooManyParametersDash) + arguments.words[1]);
    return false;
  }
  word = arguments.words[kOnlyArgument];
  return true;
}

// The files a pattern matches (normal files, read-only ones too), in directory order;
// the search's code when there are none.
int MatchingFiles(const std::string& pattern, std::vector<std::string>& names) {
  kernel::FindData found;
  int code = kernel::FindFirst(pattern, 0, found);
  // The loop overwrites code with whatever ends the search, so the first result is kept apart:
  // with no names it is the reason to report, and with at least one name the end of the search is
  // no failure. The names are all gathered before a caller deletes or renames anything, so those
  // changes cannot disturb a search still running.
  const int first = code;
  for (; code == kernel::kOk; code = kernel::FindNext(found)) names.push_back(found.name);
  return names.empty() ? first : kernel::kOk;
}

// The message for a search or change that failed on the path's drive.
int FailFor(int code, const std::string& path, std::string_view otherwise) {
  // An invalid drive has a fixed text; for other codes the device's own text, when there is one,
  // wins over the caller's wording.
  if (code == kernel::kInvalidDrive) return FailWith(kInvalidDriveText);
  const std::string device = DeviceErrorText(code, DriveOfPath(path));
  return FailWith(device.empty() ? std::string(otherwise) : device);
}

// DEL's question for a pattern that names every file; true to go on.
bool SureToDeleteAll() {
  TeletypeWriteLine(kAllFilesWarning);
  for (;;) {
    std::string answer;
    if (!AskLine(kAreYouSure, answer)) return false;
    // Clearing bit 0x20 turns 'y' (0x79) into 'Y' (0x59), so either case counts. Only the first
    // character is looked at: "yes" is a Y. An empty line gives '\0', which is neither letter, and
    // the question comes again.
    const char first = answer.empty() ? '\0' : static_cast<char>(answer.front() & ~0x20);
    if (first == 'Y' || first == 'N') return first == 'Y';
  }
}

}  // namespace

int RunType(std::string_view tail) {
  const CommandArguments arguments = ParseArguments(tail);
  std::string name;
  if (!SwitchesAllowed(arguments, "") || !OneWord(arguments, name)) return kCommandFailed;
  if (kernel::HasWildcards(name)) return FailWith(kInvalidFilename);
  int handle = -1;
  const int code = kernel::Open(name, kernel::kOpenRead, handle);
  if (code == kernel::kFileNotFound || code == kernel::kPathNotFound) {
    return FailWith(std::string(kFileNotFoundDash) + name);
  }
  if (code != kernel::kOk) return FailFor(code, name, kAccessDeniedText);
  std::string chunk(kTypeChunk, '\0');
  for (;;) {
    std::size_t got = 0;
    if (kernel::Read(handle, chunk.data(), chunk.size(), got) != kernel::kOk || got == 0) break;
    const std::string_view text(chunk.data(), got);
    // With "AB", the end mark and "CD" in the chunk, end is 2: "AB" is written and the loop stops.
    // Without a mark end is npos, substr takes the whole chunk and the next one is read.
    const std::size_t end = text.find(kEndOfText);
    ConsoleWrite(text.substr(0, end));
    if (end != std::string_view::npos) break;
  }
  kernel::Close(handle);
  return 0;
}

// DEL name, DEL pattern, DEL directory (its files); /P asks for each file.
int RunDelete(std::string_view tail) {
  const CommandArguments arguments = ParseArguments(tail);
  std::string pattern;
  if (!SwitchesAllowed(arguments, "P") || !OneWord(arguments, pattern)) return kCommandFailed;
  const bool askEach = HasSwitch(arguments, 'P');
  // DEL DOCS becomes DOCS\*.* here, before the split, so a directory goes through the same
  // matching and the same question as a typed pattern.
  if (IsDirectory(pattern)) pattern = JoinDosPath(pattern, "*.*");
  const SplitPath split = SplitLastPart(pattern);
  std::vector<std::string> names;
  // Matching comes before the question, so a pattern without files fails at once and asks nothing.
  if (const int code = MatchingFiles(pattern, names); code != kernel::kOk) {
    return FailFor(code, pattern, code == kernel::kPathNotFound ? kPathNotFound : kFileNotFound);
  }
  // With /P each file has its own question, so this one is dropped. An N or a break here leaves
  // all files in place and still counts as success.
  if (!askEach && MatchesEveryName(split.name) && !SureToDeleteAll()) return 0;
  int status = 0;
  for (const std::string& name : names) {
    // The search gives bare names, so the pattern's directory has to be put back in front.
    const std::string path = JoinDosPath(split.directory, name);
    if (askEach) {
      std::string full = path;
      FullDosPath(path, full);
      const char answer = AskLetter(full + std::string(kDeleteQuestion), "YN");
      // 0 means a break: the command ends as failed, and files already deleted stay deleted.
      if (answer == 0) return kCommandFailed;
      if (answer == 'N') continue;
    }
    if (const int code = kernel::Delete(path); code != kernel::kOk) {
      status = FailFor(code, path, kAccessDeniedText);
      // Access denied concerns this one file, so the others are still tried and status keeps the
      // latest failure. Any other code ends the command at once.
      if (code != kernel::kAccessDenied) return status;
    }
  }
  return status;
}

// REN source target: each file the source matches gets the name the target makes of it,
// in its own directory.
int RunRename(std::string_view tail) {
  const CommandArguments arguments = ParseArguments(tail);
  if (!SwitchesAllowed(arguments, "")) return kCommandFailed;
  if (arguments.words.size() < 2) return FailWith(kRequiredParameterMissing);
  if (arguments.words.size() > 2) return FailWith(std::string(kTooManyParametersDash) + arguments.words[2]);
  const std::string& source = arguments.words[0];
  const std::string& target = arguments.words[1];
  // The new name is joined to the source's directory below, so the target must be a bare name or
  // pattern.
  if (!SplitLastPart(target).directory.empty()) return FailWith(kInvalidParameter);
  const std::string directory = SplitLastPart(source).directory;
  std::vector<std::string> names;
  if (const int code = MatchingFiles(source, names); code != kernel::kOk) {
    return FailFor(code, source, kDuplicateOrNotFound);
  }
  int status = 0;
  for (const std::string& name : names) {
    const std::string from = JoinDosPath(directory, name);
    const int code = kernel::Rename(from, JoinDosPath(directory, MapWildcardName(name, target)));
    if (code == kernel::kOk) continue;
    status = FailFor(code, from, kDuplicateOrNotFound);
    // A device error would meet the next file too, so it ends the command. Other failures, such as
    // a name already in use, leave that file as it was and the rest are still renamed; status
    // keeps the latest failure.
    if (!DeviceErrorText(code, DriveOfPath(from)).empty()) return status;
  }
  return status;
}

}  // namespace platform
