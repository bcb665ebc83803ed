#pragma once
// The words and switches of an internal command's tail, as DOS's commands read them: words
// are separated by blanks, tabs, commas, semicolons and "="; a "/" starts a switch wherever
// it stands ("*.TXT/W/P" is a word and two switches), and the switch runs to the next "/"
// or separator. Switches are kept in capitals without their slash ("W", "A:HS", "-Y").

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct CommandArguments {
  std::vector<std::string> words;
  std::vector<std::string> switches;
};

CommandArguments ParseArguments(std::string_view tail);

// The first switch whose letter (its first character after an optional "-") is not among
// allowed, printed as "Invalid switch - /X"; true when there is none.
bool SwitchesAllowed(const CommandArguments& arguments, std::string_view allowed);
// Whether the switch of that letter is given (the last one given counts).
bool HasSwitch(const CommandArguments& arguments, char letter);

}  // namespace platform
