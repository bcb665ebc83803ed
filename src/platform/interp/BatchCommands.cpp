// ECHO, REM, PAUSE, GOTO, SHIFT, EXIT, IF and FOR. IF and FOR run their command as a
// command line of its own (in a batch job, a GOTO there jumps in the job's file).

#include <string>
#include <vector>

#include "platform/interp/BatchFile.h"
#include "platform/interp/CommandInterpreter.h"
#include "platform/interp/CommandLineWords.h"
#include "platform/interp/CommandSet.h"
#include "platform/interp/DosMessages.h"
#include "platform/interp/DosPaths.h"
#include "platform/interp/InterpreterConsole.h"
#include "platform/kernel/DosKernel.h"
#include "platform/kernel/Wildcard.h"
#include "platform/pc/TeletypeOutput.h"

namespace platform {

namespace {

constexpr std::string_view kEchoIsOn = "ECHO is on";
constexpr std::string_view kEchoIsOff = "ECHO is off";
constexpr std::string_view kForCannotBeNested = "FOR cannot be nested";
constexpr std::string_view kNullDevice = "NUL";
// A DOS command line holds 127 characters, so no more than a few dozen IFs in a row; a line
// of more (only a batch file's long line can hold them) is refused, not followed down.
constexpr int kMaxNestedConditions = 32;
int nestedConditions = 0;

class NestedCondition {
 public:
  NestedCondition() { ++nestedConditions; }
  ~NestedCondition() { --nestedConditions; }
  NestedCondition(const NestedCondition&) = delete;
  NestedCondition& operator=(const NestedCondition&) = delete;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// Takes the word (any case) from the front of text when a blank or one of ends follows it.
bool TakeWord(std::string_view& text, std::string_view word, std::string_view ends = {}) {
  text = SkipBlanks(text);
  if (text.size() < word.size() || UpperCase(text.substr(0, word.size())) != word) return false;
  if (text.size() > word.size() && !IsBlank(text[word.size()]) && ends.find(text[word.size()]) == std::string_view::npos) {
    return false;
  }
  text = SkipBlanks(text.substr(word.size()));
  return true;
}

// Takes the text up to a blank (or, with stopAtEquals, an "=").
std::string TakeToken(std::string_view& text, bool stopAtEquals = false) {
  text = SkipBlanks(text);
  std::size_t end = 0;
  while (end < text.size() && !IsBlank(text[end]) && !(stopAtEquals && text[end] == '=')) ++end;
  std::string token(text.substr(0, end));
  text.remove_prefix(end);
  return token;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// IF EXIST: a file of that name or pattern; "DIR\NUL" stands for the directory DIR.
bool Exists(const std::string& name) {
  const SplitPath split = SplitLastPart(name);
  if (UpperCase(split.name) == kNullDevice) return IsDirectory(split.directory.empty() ? "." : split.directory);
  kernel::FindData found;
  return kernel::FindFirst(name, kernel::kAttrHidden | kernel::kAttrSystem, found) == kernel::kOk;
}

// The condition of an IF, taken from the front of text; false (the message printed) when
// it is not one.
bool TakeCondition(std::string_view& text, bool& holds) {
  if (TakeWord(text, "ERRORLEVEL")) {
    const std::string level = TakeToken(text);
    if (!AllDigits(level) || level.size() > 5) return false;
    holds = LastExitStatus() >= std::stoi(level);
    return true;
  }
  if (TakeWord(text, "EXIST")) {
    const std::string name = TakeToken(text);
    if (name.empty()) return false;
    holds = Exists(name);
    return true;
  }
  const std::string first = TakeToken(text, true);
  text = SkipBlanks(text);
  if (!text.starts_with("==")) return false;
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  const std::string second = TakeToken(text, true);
  if (first.empty() || second.empty()) return false;
  holds = first == second;
  return true;
}

bool IsForSeparator(char c) { return IsBlank(c) || c == ',' || c == ';' || c == '='; }

// The values of a FOR set: each element as typed, a pattern by the names of the files it
// matches, in directory order, after the pattern's directory part.
std::vector<std::string> SetValues(std::string_view set) {
  std::vector<std::string> values;
  std::string element;
  auto finish = [&] {
    if (element.empty()) return;
    if (!kernel::HasWildcards(SplitLastPart(element).name)) {
      values.push_back(element);
    } else {
      const std::string directory = SplitLastPart(element).directory;
      kernel::FindData found;
      for (int code = kernel::FindFirst(element, 0, found); code == kernel::kOk; code = kernel::FindNext(found)) {
        values.push_back(directory + found.name);
      }
    }
    element.clear();
  };
  for (const char c : set) {
    if (IsForSeparator(c)) {
      finish();
    } else {
      element += c;
    }
  }
  finish();
  return values;
}

std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

}  // namespace

// ECHO alone (or with blanks only) shows the state; ECHO ON and ECHO OFF set it; ECHO.
// (or another separator right after the name) prints the rest, an empty line for none.
int RunEcho(std::string_view tail) {
  if (SkipBlanks(tail).empty()) {
    TeletypeWriteLine(EchoIsOn() ? kEchoIsOn : kEchoIsOff);
    return 0;
  }
  if (!IsBlank(tail.front())) {
    TeletypeWriteLine(tail.substr(1));
    return 0;
  }
  const std::string_view text = SkipBlanks(tail);
  const std::string word = UpperCase(TrimBlanks(text));
  if (word == "ON" || word == "OFF") {
    SetEcho(word == "ON");
  } else {
    TeletypeWriteLine(text);
  }
  return 0;
}

int RunRemark(std::string_view) { return 0; }

int RunPause(std::string_view) { return PressAnyKey() ? 0 : kCommandFailed; }

int RunGoTo(std::string_view tail) {
  GoToLabel(tail);
  return 0;
}

int RunShift(std::string_view) {
  ShiftParameters();
  return 0;
}

int RunExit(std::string_view) {
  EndBatchJob();
  return 0;
}

// IF [NOT] ERRORLEVEL n command, IF [NOT] EXIST name command, IF [NOT] a==b command.
int RunIf(std::string_view tail) {
  const bool negated = TakeWord(tail, "NOT");
  bool holds = false;
  if (!TakeCondition(tail, holds)) return FailWith(kSyntaxError);
  const std::string_view command = TrimBlanks(tail);
  if (command.empty() || nestedConditions >= kMaxNestedConditions) return FailWith(kSyntaxError);
  const NestedCondition nested;
  return holds != negated ? RunCommandLine(std::string(command)) : 0;
}

// FOR %V IN (set) DO command (in a batch file %%V), the command run once for each value
// with %V replaced by it.
int RunFor(std::string_view tail) {
  tail = SkipBlanks(tail);
  if (tail.size() < 2 || tail.front() != '%' || IsForSeparator(tail[1])) return FailWith(kSyntaxError);
  const std::string variable(tail.substr(0, 2));
  tail.remove_prefix(2);
  if (!tail.empty() && !IsBlank(tail.front())) return FailWith(kSyntaxError);
  if (!TakeWord(tail, "IN", "(") || tail.empty() || tail.front() != '(') return FailWith(kSyntaxError);
  const std::size_t close = tail.find(')');
  if (close == std::string_view::npos) return FailWith(kSyntaxError);
  const std::string_view set = tail.substr(1, close - 1);
  tail.remove_prefix(close + 1);
  if (!TakeWord(tail, "DO")) return FailWith(kSyntaxError);
  const std::string_view command = TrimBlanks(tail);
  if (command.empty()) return FailWith(kSyntaxError);
  if (std::string_view inner = command; TakeWord(inner, "FOR")) return FailWith(kForCannotBeNested);
  int status = 0;
  for (const std::string& value : SetValues(set)) {
    status = RunCommandLine(ReplaceAll(std::string(command), variable, value));
    if (BatchLineBrokeOff()) break;
  }
  return status;
}

}  // namespace platform
