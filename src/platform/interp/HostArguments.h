#pragma once
// The arguments a host program gets for the words of a command tail, held to the drives:
// - a switch ("/X", "/4", "/F:720": a slash, one character, perhaps ":" and a value) stays
//   as typed;
// - a word with the form of a DOS path (a drive "L:", a "\" or "/", a "." or ".." part) or
//   that names an existing entry is resolved by the DOS rules (".." at a root stays at the
//   root) and becomes its host path beneath its drive; the last part of a path need not
//   exist (a new file: the folder is resolved and the name put after it). One on a drive
//   that is not there (unmapped, not ready) names nothing and stays as typed, unless it has
//   ".." parts or starts at the root; any other that does not resolve is refused;
// - any other word stays as typed, unless the host has an entry of that name in the current
//   folder that the 8.3 view does not show (a link out of the drive): that is refused.
// A path on a host directory is looked at again as it stands at that moment, beneath the
// drive's folder: should a link out of the drive have taken the place of a name the 8.3
// view still shows, the word is refused. A path on a drive without host paths (an image)
// gets its full DOS path and is marked for staging (StagedCopies.h).

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct HostArgument {
  std::string text;        // what the program gets
  int drive = -1;          // the drive of a translated path (0 = A), -1 for a word as typed
  bool existing = false;   // it names an existing entry
  bool staged = false;     // on a drive without host paths: text is to be a staged copy
  bool directory = false;  // an existing directory (for staging)
  std::string dosPath;     // the full DOS path, for staging
};

// The arguments, or nothing with the DOS error code of the first word that cannot be held to
// its drive (15 invalid drive, 3 path not found, 5 access denied). hostCwd: the host folder
// the program runs in.
std::optional<std::vector<HostArgument>> HostArguments(const std::vector<std::string>& words,
                                                       const std::string& hostCwd, int& error);

}  // namespace platform
