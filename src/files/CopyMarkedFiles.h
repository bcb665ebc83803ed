#pragma once
// Copy: the marked files copied to a directory of another (or the same) drive chosen from
// a drive menu and the drive's tree, with a warning when they do not all fit, the choice
// of copying all of them or asking before each one, and a prompt for another diskette
// when one fills up (a file is never split). Esc ends the run between two files. Marks
// and totals are never changed.

#include <cstdint>
#include <string>
#include <vector>

namespace files {

// targetPath is filled afresh (its earlier content is never read); ListDir gets a closing
// "\" once the options are chosen. Called after the list has hidden the mouse pointer,
// made the whole screen the text window and cleared it.
void CopyMarkedFiles(const std::vector<std::string>& FileMarks, const std::vector<std::string>& FileNames,
                     const int& FileCount, std::string& ListDir, std::string& targetPath,
                     const std::int64_t& MarkedBytes, const int& MarkedCount);

// What follows the choice of the target directory (targetPath, e.g. "A:\" or "A:\DOCS"):
// the space warning, the options screen and the run.
void CopyToTarget(const std::vector<std::string>& FileMarks, const std::vector<std::string>& FileNames,
                  const int& FileCount, std::string& ListDir, std::string& targetPath,
                  const std::int64_t& MarkedBytes, const int& MarkedCount);

}  // namespace files
