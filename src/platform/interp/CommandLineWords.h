#pragma once
// Taking command lines apart, without a shell: the DOS command line the module runs (a
// command name and its tail), and the host command a program-table entry stands for.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The line without the blanks and tabs around it.
std::string_view TrimBlanks(std::string_view text);

std::string UpperCase(std::string_view text);

// A DOS command line: the command name runs from the first character that is not a blank to
// the first blank, tab, switch character or separator; the tail is the rest, as typed.
struct CommandSplit {
  std::string name;
  std::string tail;
};
CommandSplit SplitCommand(std::string_view line);

// The words of a command tail: separated by blanks and tabs; a double-quoted part belongs to
// its word and loses its quotes ("A B" is one word). Nothing else is special.
std::vector<std::string> SplitTail(std::string_view tail);

// The words as a DOS program reads its command tail: a "/" after a drive or a name starts a
// switch, so "A:/N:9/T:80" is "A:", "/N:9" and "/T:80". For host programs, which take each
// word as it comes.
std::vector<std::string> SplitGluedSwitches(const std::vector<std::string>& words);

// The words of a host command: separated by blanks and tabs; 'single quotes' keep their text
// as it is; "double quotes" keep it too, except that \" and \\ stand for " and \; outside
// quotes a backslash keeps the next character. Nothing when a quote is not closed or there is
// no word at all.
std::optional<std::vector<std::string>> SplitHostCommand(std::string_view command);

}  // namespace platform
