#pragma once
// Directory and file operations on DOS paths. Each failure raises its run-time error
// (53, 76, 75, 64, 52, 61, 70, 71, 72, 57) and returns false.

#include <string>

namespace rt {

bool ChangeDir(const std::string& path);
bool MakeDir(const std::string& path);
bool RemoveDir(const std::string& path);
bool RenameEntry(const std::string& from, const std::string& to);
bool DeleteFile(const std::string& path);

}  // namespace rt
