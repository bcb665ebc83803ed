#pragma once
// The program table: the names the module runs and the host programs that stand for them.
//
//   FORMAT    dosformat   (the project's own programs, found next to the dosutil executable;
//   DISKCOPY  doscopy      they speak DOS: arguments as the command line gives them, the
//   BRISANOT  brisanot     drive map and current directories in the environment)
//   TORMELIK  tormelik
//   POVILARN  $PAGER, else less                    (host programs: arguments that name a
//   KALDUMER  $VISUAL, else $EDITOR, else vi        file or directory get its host path)
//
// An entry set by SetProgram (the --program option, the configuration file) replaces the
// default and is a host program.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ProgramKind { kHost, kSpeaksDos };

struct ProgramEntry {
  std::string program;             // the host file to exec
  std::vector<std::string> words;  // argv[0] and the arguments that come before the tail
  ProgramKind kind = ProgramKind::kHost;
};

// The entry for a command name (any case; a .COM or .EXE extension is ignored). Nothing when
// the name is not in the table, or its program is not there (a project program not built, an
// unusable command).
std::optional<ProgramEntry> LookUpProgram(const std::string& name);

// Why NAME=COMMAND cannot be a program-table entry ("" when it can): the name is of letters,
// digits, "_", "-" and "." only (no blank, no path); the command splits into words
// (SplitHostCommand: no open quote, at least one word). For --program and the config file.
std::string ProgramSettingError(std::string_view name, std::string_view command);

// Where the project's own programs are looked for; by default the folder of the running
// executable.
void SetShippedProgramDir(const std::string& dir);
std::string ShippedProgramDir();

// Entries set with SetProgram are dropped; the defaults apply again.
void ClearProgramOverrides();

// A host program file by name: a name with a slash is taken as it is, any other is looked for
// along PATH. Nothing when no executable regular file is found.
std::optional<std::string> FindExecutable(const std::string& name);

}  // namespace platform
