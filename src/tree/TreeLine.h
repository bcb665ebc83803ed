#pragma once
// One directory path as one drawn line of the tree, and the root line above them all.

#include <string>

namespace tree {

// "ROOT─┐": its corner in column 6, over the trunk of every drawn line.
inline const std::string kRootLine = "ROOT\xC4\xBF";

// The drawn line of a path from its first backslash on (\DOS\UTIL\TEMP): a first-level
// name after "     ├─" from column 8; a deeper one after "     │", blanks and "└─", where
// it would stand if the path were written from column 8, its ancestors blanked out. Only
// the first eight backslashes are drawn; from the tenth level on the names stay joined.
std::string DrawTreeLine(const std::string& path);

// A list-file line without its drive: from the first backslash on, or the whole line when
// it has none.
std::string StripDrive(const std::string& line);

}  // namespace tree
