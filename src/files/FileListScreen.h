#pragma once
// The file list: the files of one directory, ten at a time, with size, date, time and
// attribute letters; marks and their totals; and the command bar that starts the commands
// on the marked files. Runs until Esc, or until the directory cannot be listed.

#include <string>

namespace files {

// ListDir is the caller's: a directory passed with a trailing backslash (other than a
// root's) comes back without it.
void ShowFileList(std::string& listDir);

}  // namespace files
