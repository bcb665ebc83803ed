// SET, PATH and PROMPT: the interpreter's DOS environment (DosEnvironment.h).

#include <string>

#include "platform/interp/CommandLineWords.h"
#include "platform/interp/CommandSet.h"
#include "platform/interp/DosEnvironment.h"
#include "platform/interp/DosMessages.h"
#include "platform/interp/PromptText.h"
#include "platform/pc/TeletypeOutput.h"

namespace platform {

namespace {

constexpr std::string_view kNoPath = "No Path";
constexpr std::string_view kPathName = "PATH";
constexpr std::string_view kClearPath = ";";

std::string_view SkipLeadingBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

int Set(std::string_view name, std::string_view value) {
  return SetDosVariable(name, value) ? 0 : FailWith(kOutOfEnvironmentSpace);
}

}  // namespace

// SET alone lists the variables; SET NAME=value sets one (the name as typed up to "=", in
// capitals; the value as typed), SET NAME= removes it.
int RunSet(std::string_view tail) {
  tail = SkipLeadingBlanks(tail);
  if (tail.empty()) {
    for (const DosVariable& variable : DosVariables()) TeletypeWriteLine(variable.name + "=" + variable.value);
    return 0;
  }
  const std::size_t equals = tail.find('=');
  if (equals == std::string_view::npos || equals == 0) return FailWith(kSyntaxError);
  return Set(tail.substr(0, equals), tail.substr(equals + 1));
}

// PATH alone shows it ("No Path" when there is none); "PATH ;" removes it; PATH dirs (also
// PATH=dirs) sets it, in capitals.
int RunPath(std::string_view tail) {
  tail = TrimBlanks(tail);
  if (!tail.empty() && tail.front() == '=') tail = TrimBlanks(tail.substr(1));
  if (tail.empty()) {
    const auto path = GetDosVariable(kPathName);
    TeletypeWriteLine(path ? std::string(kPathName) + "=" + *path : std::string(kNoPath));
    return 0;
  }
  if (tail == kClearPath) return Set(kPathName, {});
  return Set(kPathName, UpperCase(tail));
}

// PROMPT text sets the prompt's text (the variable PROMPT, as typed); PROMPT alone removes
// it, so that the prompt is $P$G again.
int RunPrompt(std::string_view tail) {
  tail = SkipLeadingBlanks(tail);
  if (!tail.empty() && tail.front() == '=') tail = SkipLeadingBlanks(tail.substr(1));
  return Set(kPromptVariable, tail);
}

}  // namespace platform
