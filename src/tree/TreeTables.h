#pragma once
// The tree of the drive in use, as the tree browser shows it. Entry 1 is the root: the
// drive text ("C:") in TreePaths and the root line in TreeLines; entries 2, 3, ... are the
// directories in list-file order, their paths from the first backslash on (\DOS\UTIL) and
// their drawn lines. Entry 0 stays empty; entry i of both tables is the same directory.
// TreeEnd is one past the last loaded entry, so 2 means a drive without subdirectories.

#include <array>
#include <string>

namespace tree {

inline constexpr int kTreeEntries = 401;     // entries 0-400
inline constexpr int kLastTreeEntry = 400;   // so at most 399 directories fit
inline constexpr int kRootEntry = 1;
inline constexpr int kFirstDirectoryEntry = 2;

using TreeTable = std::array<std::string, kTreeEntries>;

inline TreeTable TreePaths;
inline TreeTable TreeLines;
inline int TreeEnd = kFirstDirectoryEntry;
// Whether the drive has more directories than the tables took (set when they are loaded).
inline bool TreeCut = false;

// Every entry of both tables becomes the empty text.
inline void ClearTreeTables() {
  for (std::string& entry : TreePaths) entry.clear();
  for (std::string& entry : TreeLines) entry.clear();
}

}  // namespace tree
