/*
 * Keeps the interpreter's variables in one list that the functions here share. Setting a variable
 * builds a changed copy, measures it and puts it in place only if it fits. Reading looks names up
 * in capitals, and PATH is split from its stored text at each call. What host programs receive is
 * worked out afresh from the list each time.
 */
#include "platform/interp/DosEnvironment.h"

#include <array>
#include <cstdlib>

#include "platform/interp/CommandLineWords.h"

namespace platform {

namespace {

constexpr char kPathSeparator = ';';

// Names the host reads on its own when a program starts (loader, shells, interpreters):
// a batch file must not reach them through SET.
constexpr std::array<std::string_view, 3> kWithheldPrefixes{"LD_", "DOSUTIL_", "BASH_FUNC_"};
constexpr std::array<std::string_view, 12> kWithheldNames{
    "BASH_ENV", "ENV",    "IFS",         "CDPATH",   "SHELLOPTS", "BASHOPTS",
    "PS4",      "GCONV_PATH", "PYTHONSTARTUP", "PERL5OPT", "NODE_OPTIONS", "GLOBIGNORE"};

// The list is created on first use, so it is ready even for a caller that runs during static
// initialization.
std::vector<DosVariable>& Variables() {
  static std::vector<DosVariable> variables;
  return variables;
}

std::size_t BytesUsed(const std::vector<DosVariable>& variables) {
  std::size_t bytes = 0;
  // The 2 is for "=" and the closing zero byte: PATH with the value C:\DOS takes 4 + 6 + 2 = 12.
  for (const DosVariable& variable : variables) bytes += variable.name.size() + variable.value.size() + 2;
  return bytes;
}

// The comparison is exact on case, which suits stored names because they are in capitals.
bool Withheld(std::string_view name) {
  for (std::string_view prefix : kWithheldPrefixes) {
    if (name.starts_with(prefix)) return true;
  }
  for (std::string_view withheld : kWithheldNames) {
    if (name == withheld) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> GetDosVariable(std::string_view name) {
  const std::string upper = UpperCase(name);
  for (const DosVariable& variable : Variables()) {
    if (variable.name == upper) return variable.value;
  }
  return std::nullopt;
}

bool SetDosVariable(std::string_view name, std::string_view value) {
  std::vector<DosVariable> variables = Variables();
  const std::string upper = UpperCase(name);
  std::erase_if(variables, [&](const DosVariable& variable) { return variable.name == upper; });
  if (!value.empty()) {
    // As in DOS, a variable set again moves to the end.
    variables.push_back({upper, std::string(value)});
  }
  if (BytesUsed(variables) > kEnvironmentBytes) return false;
  Variables() = std::move(variables);
  return true;
}

// References to single elements do not outlive a change, since SetDosVariable replaces the whole
// list.
const std::vector<DosVariable>& DosVariables() { return Variables(); }

void ClearDosEnvironment() { Variables().clear(); }

std::vector<std::string> DosPathDirectories() {
  std::vector<std::string> directories;
  const auto path = GetDosVariable("PATH");
  if (!path) return directories;
  std::string part;
  // The added separator closes the last part as well. "C:\DOS;;D:\BIN" gives two directories, as
  // the empty part is skipped.
  for (const char c : *path + kPathSeparator) {
    if (c != kPathSeparator) {
      part += c;
      continue;
    }
    const std::string_view trimmed = TrimBlanks(part);
    if (!trimmed.empty()) directories.emplace_back(trimmed);
    part.clear();
  }
  return directories;
}

std::vector<std::string> HostEnvironmentAdditions() {
  std::vector<std::string> additions;
  for (const DosVariable& variable : Variables()) {
    if (Withheld(variable.name) || std::getenv(variable.name.c_str()) != nullptr) continue;
    additions.push_back(variable.name + "=" + variable.value);
  }
  return additions;
}

}  // namespace platform
