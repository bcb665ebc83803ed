#pragma once
// DOS paths as the interpreter's commands show and combine them: the full form of a path
// typed on a command line ("C:\DOCS\A.TXT": the drive, the directory from the root, "."
// and ".." parts taken away, capitals), and a path split into its directory and last part.

#include <string>
#include <string_view>

namespace platform {

// The full form; false when the drive is not mapped (the text is then left as it was).
bool FullDosPath(std::string_view path, std::string& full);
// 0 = A: the path's drive letter, else the current drive.
int DriveOfPath(std::string_view path);

// A path's directory part as typed, with its drive and last backslash ("A:", "..\",
// "C:\DOCS\", "" for none), and its last part ("*.TXT").
struct SplitPath {
  std::string directory;
  std::string name;
};
SplitPath SplitLastPart(std::string_view path);

// A directory path and a name in it: "C:\" + "A.TXT" is "C:\A.TXT", "C:\DOCS" + "A.TXT" is
// "C:\DOCS\A.TXT", "A:" + "X" is "A:X", "" + "X" is "X".
std::string JoinDosPath(std::string_view directory, std::string_view name);

// Whether the path names an existing directory (the root too).
bool IsDirectory(std::string_view path);

}  // namespace platform
