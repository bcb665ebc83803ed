// COPY source [destination] [/Y | /-Y] [/A] [/B] [/V], as DOS 6.22 copies:
// - the source is a file, a pattern, a directory (its files) or several joined with "+";
// - the destination is a directory (also "X:" or a path ending in "\"; none: the current
//   directory), a pattern (each name made as REN makes it) or a file; several sources onto
//   one file are joined into it;
// - the names copied are shown when the source has wildcards or several parts; at the end
//   "        N file(s) copied";
// - an existing destination file is replaced after "Overwrite NAME (Yes/No/All)?" at the
//   command line; in a batch file, with /Y or with /Y in COPYCMD, without the question;
//   /-Y asks also in a batch file.
// Each file is written under a temporary name in its directory (the module's form,
// ~DU00000.$$$) and takes its real name only when it is complete (over the file it
// replaces in one step where the drive can), so that an interrupted or failed copy leaves
// the destination as it was. A copy keeps the source's date and time (a joined file is new).

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/interp/BatchFile.h"
#include "platform/interp/CommandArguments.h"
#include "platform/interp/CommandLineWords.h"
#include "platform/interp/CommandSet.h"
#include "platform/interp/DosEnvironment.h"
#include "platform/interp/DosMessages.h"
#include "platform/interp/DosPaths.h"
#include "platform/interp/InterpreterConsole.h"
#include "platform/interp/WildcardNames.h"
#include "platform/kernel/DosKernel.h"
#include "platform/kernel/Wildcard.h"
#include "platform/pc/TeletypeOutput.h"

namespace platform {

namespace {

constexpr std::string_view kFilesCopied = " file(s) copied";
constexpr std::string_view kOntoItself = "File cannot be copied onto itself";
constexpr std::string_view kInsufficientSpace = "Insufficient disk space";
constexpr std::string_view kCreationError = "File creation error";
constexpr std::string_view kOverwrite = "Overwrite ";
constexpr std::string_view kOverwriteChoices = " (Yes/No/All)?";
constexpr std::string_view kCopyCommandVariable = "COPYCMD";
// The one form of the temporaries the module writes ("~DU", five digits, ".$$$"): one a
// stop leaves behind goes when the module next lists that directory.
constexpr std::string_view kTemporaryStem = "~DU";
constexpr std::string_view kTemporaryExtension = ".$$$";
constexpr int kTemporaryDigits = 5;
constexpr int kTemporaryNames = 100;
constexpr std::size_t kCountWidth = 9;
constexpr char kJoinMark = '+';

struct Source {
  std::string directory;  // as typed, with its last backslash
  std::string name;       // the file's 8.3 name
  std::string Path() const { return JoinDosPath(directory, name); }
};

// A failed step: the message (empty: said already) and whether the whole COPY stops.
struct CopyFailure {
  std::string message;
  bool stops = true;
};

std::vector<std::string> SplitJoined(const std::string& word) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : word + kJoinMark) {
    if (c != kJoinMark) {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(part);
      part.clear();
    }
  }
  return parts;
}

// The files one source part stands for, in directory order.
int SourcesOf(std::string part, std::vector<Source>& sources) {
  if (!kernel::HasWildcards(part) && IsDirectory(part)) part = JoinDosPath(part, "*.*");
  const std::string directory = SplitLastPart(part).directory;
  kernel::FindData found;
  int code = kernel::FindFirst(part, 0, found);
  const int first = code;
  const std::size_t before = sources.size();
  for (; code == kernel::kOk; code = kernel::FindNext(found)) sources.push_back({directory, found.name});
  return sources.size() > before ? kernel::kOk : first;
}

bool EndsInSeparator(std::string_view path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/' || path.back() == ':');
}

// Whether the question is asked before a file is replaced.
bool AsksBeforeReplacing(const CommandArguments& arguments) {
  bool asks = !InBatchJob();
  if (const auto setting = GetDosVariable(kCopyCommandVariable)) {
    const CommandArguments preset = ParseArguments(*setting);
    for (const std::string& given : preset.switches) {
      if (given == "Y") asks = false;
      if (given == "-Y") asks = true;
    }
  }
  for (const std::string& given : arguments.switches) {
    if (given == "Y") asks = false;
    if (given == "-Y") asks = true;
  }
  return asks;
}

bool Exists(const std::string& path) {
  std::uint8_t attributes = 0;
  return kernel::GetAttributes(path, attributes) == kernel::kOk;
}

std::string FailureText(int code, const std::string& path, std::string_view otherwise) {
  if (code == kernel::kInvalidDrive) return std::string(kInvalidDriveText);
  const std::string device = DeviceErrorText(code, DriveOfPath(path));
  return device.empty() ? std::string(otherwise) : device;
}

// A free temporary name in the destination's directory.
bool TemporaryBeside(const std::string& destination, std::string& temporary) {
  const std::string directory = SplitLastPart(destination).directory;
  for (int n = 0; n < kTemporaryNames; ++n) {
    std::string digits = std::to_string(n);
    digits.insert(0, static_cast<std::size_t>(kTemporaryDigits) - digits.size(), '0');
    temporary = JoinDosPath(directory, std::string(kTemporaryStem) + digits + std::string(kTemporaryExtension));
    if (!Exists(temporary)) return true;
  }
  return false;
}

class OpenHandle {
 public:
  OpenHandle() = default;
  ~OpenHandle() { Close(); }
  OpenHandle(const OpenHandle&) = delete;
  OpenHandle& operator=(const OpenHandle&) = delete;
  int& handle() { return handle_; }
  void Close() {
    if (handle_ >= 0) kernel::Close(handle_);
    handle_ = -1;
  }

 private:
  int handle_ = -1;
};

// Appends the whole source to the open output; the failure when it cannot.
bool AppendFile(const std::string& source, int output, bool keepDate, std::optional<CopyFailure>& failure) {
  OpenHandle input;
  if (const int code = kernel::Open(source, kernel::kOpenRead, input.handle()); code != kernel::kOk) {
    failure = CopyFailure{FailureText(code, source, std::string(kFileNotFoundDash) + source)};
    return false;
  }
  for (bool ended = false; !ended;) {
    std::uint64_t copied = 0;
    constexpr std::uint64_t kStep = std::uint64_t{1} << 30;
    if (const int code = kernel::CopyBetween(input.handle(), output, kStep, copied, ended); code != kernel::kOk) {
      failure = CopyFailure{FailureText(code, source, kInsufficientSpace)};
      return false;
    }
    if (!ended && copied < kStep) {
      failure = CopyFailure{std::string(kInsufficientSpace)};
      return false;
    }
  }
  if (keepDate) {
    std::uint16_t date = 0, time = 0;
    std::uint32_t bits = 0;
    if (kernel::GetFileDateTime(input.handle(), date, time) == kernel::kOk) kernel::SetFileDateTime(output, date, time);
    if (kernel::GetFilePermissions(input.handle(), bits)) kernel::KeepPermissions(output, bits);
  }
  return true;
}

// Writes the sources, joined, to the destination through a temporary file; the failure
// when it did not (the destination then is as it was).
std::optional<CopyFailure> WriteFile(const std::vector<Source>& sources, const std::string& destination) {
  std::string temporary;
  if (!TemporaryBeside(destination, temporary)) return CopyFailure{std::string(kCreationError)};
  std::optional<CopyFailure> failure;
  {
    OpenHandle output;
    if (const int code = kernel::Create(temporary, kernel::kAttrArchive, output.handle()); code != kernel::kOk) {
      return CopyFailure{FailureText(code, destination, code == kernel::kPathNotFound ? kPathNotFound : kCreationError)};
    }
    for (const Source& source : sources) {
      if (!AppendFile(source.Path(), output.handle(), sources.size() == 1, failure)) break;
    }
  }
  if (!failure) {
    const bool replacing = Exists(destination);
    const int code = replacing ? kernel::ReplaceFile(temporary, destination) : kernel::Rename(temporary, destination);
    if (code != kernel::kOk) {
      failure = CopyFailure{FailureText(code, destination, replacing ? kAccessDeniedText : kCreationError),
                            code != kernel::kAccessDenied};
    }
  }
  if (failure) kernel::Delete(temporary);
  return failure;
}

class Copier {
 public:
  Copier(bool asks, bool showNames) : asks_(asks), showNames_(showNames) {}

  // Copies the sources, joined, onto one destination; false when the COPY stops.
  bool Copy(const std::vector<Source>& sources, const std::string& destination) {
    if (showNames_) {
      for (const Source& source : sources) TeletypeWriteLine(source.Path());
    }
    if (sources.size() == 1 && kernel::SameFile(sources[0].Path(), destination)) return Failed({std::string(kOntoItself)});
    if (asks_ && !all_ && Exists(destination) && !IsDirectory(destination)) {
      std::string shown = destination;
      FullDosPath(destination, shown);
      const char answer = AskLetter(std::string(kOverwrite) + shown + std::string(kOverwriteChoices), "YNA");
      if (answer == 0) return false;
      if (answer == 'N') return true;
      all_ = answer == 'A';
    }
    if (auto failure = WriteFile(sources, destination)) return Failed(*failure);
    ++copied_;
    return true;
  }

  int copied() const { return copied_; }

 private:
  bool Failed(const CopyFailure& failure) {
    if (!failure.message.empty()) TeletypeWriteLine(failure.message);
    return !failure.stops;
  }

  bool asks_;
  bool showNames_;
  bool all_ = false;
  int copied_ = 0;
};

int Finish(int copied, int status) {
  std::string count = std::to_string(copied);
  TeletypeWriteLine(std::string(kCountWidth - std::min(kCountWidth, count.size()), ' ') + count + std::string(kFilesCopied));
  return status;
}

}  // namespace

int RunCopy(std::string_view tail) {
  const CommandArguments arguments = ParseArguments(tail);
  if (!SwitchesAllowed(arguments, "YABV")) return kCommandFailed;
  if (arguments.words.empty()) return FailWith(kRequiredParameterMissing);
  if (arguments.words.size() > 2) return FailWith(std::string(kTooManyParametersDash) + arguments.words[2]);
  const std::vector<std::string> parts = SplitJoined(arguments.words[0]);
  if (parts.empty()) return FailWith(kRequiredParameterMissing);
  std::vector<Source> sources;
  bool patterned = parts.size() > 1;
  for (const std::string& part : parts) {
    patterned = patterned || kernel::HasWildcards(part) || IsDirectory(part);
    if (const int code = SourcesOf(part, sources); code != kernel::kOk) {
      TeletypeWriteLine(code == kernel::kFileNotFound || code == kernel::kNoMoreFiles
                            ? std::string(kFileNotFoundDash) + part
                            : FailureText(code, part, kPathNotFound));
      return Finish(0, kCommandFailed);
    }
  }
  const std::string target = arguments.words.size() > 1 ? arguments.words[1] : std::string();
  Copier copier(AsksBeforeReplacing(arguments), patterned);
  const bool intoDirectory = target.empty() || EndsInSeparator(target) || IsDirectory(target);
  bool goesOn = true;
  if (intoDirectory || kernel::HasWildcards(SplitLastPart(target).name)) {
    const std::string directory = intoDirectory ? target : SplitLastPart(target).directory;
    const std::string pattern = intoDirectory ? std::string() : SplitLastPart(target).name;
    for (const Source& source : sources) {
      const std::string name = pattern.empty() ? source.name : MapWildcardName(source.name, pattern);
      if (!(goesOn = copier.Copy({source}, JoinDosPath(directory, name)))) break;
    }
  } else {
    goesOn = copier.Copy(sources, target);
  }
  return Finish(copier.copied(), goesOn && copier.copied() > 0 ? 0 : kCommandFailed);
}

}  // namespace platform
