#pragma once
// What the commands on files work out from the FileList they are given: the directory
// prefix that full names are built on, and the one entry a single-file command acts on.

#include <string>
#include <vector>

namespace files {

// ListDir with "\" appended unless it already ends in one (a root such as "C:\").
inline std::string DirectoryPrefix(const std::string& listDir) {
  if (!listDir.empty() && listDir.back() == '\\') return listDir;
  return listDir + "\\";
}

// The lowest index 1..FileCount whose mark is "*", or 0 when none is marked.
inline int TargetEntry(const std::vector<std::string>& fileMarks, int fileCount) {
  for (int i = 1; i <= fileCount && i < static_cast<int>(fileMarks.size()); ++i)
    if (fileMarks[static_cast<std::size_t>(i)] == "*") return i;
  return 0;
}

// The name of that entry, or null when none is marked.
inline const std::string* FirstMarkedName(const std::vector<std::string>& fileMarks,
                                          const std::vector<std::string>& fileNames, int fileCount) {
  const int target = TargetEntry(fileMarks, fileCount);
  return target == 0 ? nullptr : &fileNames[static_cast<std::size_t>(target)];
}

// The drive check before a command changes its file (Abort/Retry while the drive is not
// ready), then "Working.  Please Wait !!" at row 15; false when the user answered Abort.
bool CheckDriveThenShowWorking(std::string& prefix);

// The name up to, not including, its first "." (the whole name when it has none).
inline std::string BaseName(const std::string& name) { return name.substr(0, name.find('.')); }

}  // namespace files
