#pragma once
// The prompt the interpreter shows before a line it echoes (a batch file's line while ECHO
// is on): the PROMPT variable's text, else $P$G, with its $ codes read as DOS reads them:
// $P the current drive and directory, $N the drive, $G >, $L <, $B |, $Q =, $$ $, $T the
// time, $D the date, $V the version line, $_ a new line, $E the escape character, $H a
// backspace that takes back the character before it; any other character after $ (and a
// $ at the end) stands for nothing.

#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kPromptVariable = "PROMPT";
inline constexpr std::string_view kDefaultPrompt = "$P$G";

// The text to write with ConsoleWrite (control characters for $_ and $H).
std::string ExpandPrompt(std::string_view text);
// The prompt of now: the variable's text, else the default.
std::string CurrentPrompt();

}  // namespace platform
