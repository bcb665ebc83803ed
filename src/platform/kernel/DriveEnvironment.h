#pragma once
// The drive map and the current directories handed to programs that speak DOS, through
// their environment:
//   DOSUTIL_DRIVES   the mappings, as for --drive, separated by ";"
//   DOSUTIL_CWD      the current drive and directory, "C:\DOCS"
//   DOSUTIL_CURDIRS  each mapped drive's current directory, "A=\;C=\DOCS"

#include <string>
#include <vector>

namespace platform {

inline constexpr const char* kCwdVariable = "DOSUTIL_CWD";
inline constexpr const char* kCurDirsVariable = "DOSUTIL_CURDIRS";

// "NAME=value" strings of the three variables, for the present state of the platform.
std::vector<std::string> DriveEnvironment();
std::string CurrentDirectoryText();   // DOSUTIL_CWD's value
std::string CurrentDirectoriesText(); // DOSUTIL_CURDIRS's value

// Sets the platform up from those variables (a program started by the interpreter); an
// error line, or empty. Without DOSUTIL_DRIVES, C: is the home directory.
std::string LoadDrivesFromEnvironment();

}  // namespace platform
