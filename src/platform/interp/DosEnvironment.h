#pragma once
// The command interpreter's own DOS environment: the variables SET and PATH change and a
// batch file reads as %NAME%. Names are kept in capitals, values as typed, in the order
// they were first set; the whole takes at most kEnvironmentBytes ("NAME=value" and a zero
// byte each), as an environment segment DOS was told to make that large.
//
// It lives as long as the interpreter (the program): a variable set by one command line is
// there for the next.
//
// Host programs get the variables as additions to their own environment: a name the host
// environment already has keeps the host's value (so the DOS PATH never replaces the
// host's), and names that the host's dynamic loader or shells read on their own (LD_*,
// BASH_ENV, ENV, ...) and the DOSUTIL_* variables of the platform are never handed over.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

inline constexpr std::size_t kEnvironmentBytes = 32768;

struct DosVariable {
  std::string name;   // in capitals
  std::string value;
};

// The value of a variable (the name in any case); nothing when it is not set.
std::optional<std::string> GetDosVariable(std::string_view name);
// Sets a variable; an empty value removes it. False, changing nothing, when the
// environment would grow past kEnvironmentBytes.
bool SetDosVariable(std::string_view name, std::string_view value);
const std::vector<DosVariable>& DosVariables();
void ClearDosEnvironment();

// The directories of PATH, in their order (empty parts left out); none when PATH is unset.
std::vector<std::string> DosPathDirectories();

// "NAME=value" for each variable a host program gets on top of its environment.
std::vector<std::string> HostEnvironmentAdditions();

}  // namespace platform
