/*
 * Matches a command line against a fixed table of names and runs the function found there. The
 * name is cut off at the first ending character, and the rest goes to the function as its tail. A
 * drive change such as "C:" is matched apart from the table. Both entry points return false and
 * leave status alone when the line is not theirs.
 */
#include "platform/interp/InternalCommands.h"

#include <array>
#include <string>

#include "platform/interp/CommandLineWords.h"
#include "platform/interp/CommandSet.h"

namespace platform {

namespace {

struct InternalCommand {
  std::string_view name;
  int (*run)(std::string_view tail);
};

// Names must be in capitals, since the typed name is capitalized before comparing. The size must
// equal the number of entries: a spare one would have an empty name and a null function, which a
// line starting with "/" would match and call.
constexpr std::array<InternalCommand, 29> kCommands{{
    {"CD", RunChangeDirectory},   {"CHDIR", RunChangeDirectory}, {"MD", RunMakeDirectory},
    {"MKDIR", RunMakeDirectory},  {"RD", RunRemoveDirectory},    {"RMDIR", RunRemoveDirectory},
    {"DIR", RunDir},              {"COPY", RunCopy},             {"TYPE", RunType},
    {"DEL", RunDelete},           {"ERASE", RunDelete},          {"REN", RunRename},
    {"RENAME", RunRename},        {"SET", RunSet},               {"PATH", RunPath},
    {"VER", RunVersion},          {"VOL", RunVolume},            {"CLS", RunClearScreen},
    {"TIME", RunTime},            {"DATE", RunDate},             {"ECHO", RunEcho},
    {"REM", RunRemark},           {"PAUSE", RunPause},           {"GOTO", RunGoTo},
    {"SHIFT", RunShift},          {"EXIT", RunExit},             {"IF", RunIf},
    {"FOR", RunFor},              {"PROMPT", RunPrompt},
}};

// Characters that end an internal command's name.
bool EndsName(char c) {
  switch (c) {
    case ' ': case '\t': case '/': case ';': case ',': case '=': case '+':
    case '<': case '>': case '|': case '"': case '.': case '\\': case '[': case ']':
      return true;
    default:
      return false;
  }
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool RunInternalCommand(std::string_view line, int& status) {
  line = TrimBlanks(line);
  std::size_t end = 0;
  while (end < line.size() && !EndsName(line[end])) ++end;
  const std::string name = UpperCase(line.substr(0, end));
  for (const InternalCommand& command : kCommands) {
    if (command.name != name) continue;
    // The tail keeps the character that ended the name: "CD.." passes "..", and "PATH=C:\DOS"
    // passes "=C:\DOS", whose "=" RunPath strips.
    status = command.run(line.substr(end));
    return true;
  }
  return false;
}

bool RunDriveChange(std::string_view line, int& status) {
  line = TrimBlanks(line);
  // Exactly a letter and a colon, so "C:\DOS" is no drive change.
  if (line.size() != 2 || !IsLetter(line[0]) || line[1] != ':') return false;
  status = RunChangeDrive(UpperCase(line.substr(0, 1))[0] - 'A');
  return true;
}

}  // namespace platform
