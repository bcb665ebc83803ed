#pragma once
// Renaming a directory in place, under the service guard.

#include <string>

namespace dos {

// Renames the directory named by the old name (a path, optionally with a drive letter and
// colon) to the new name within its parent. Only directories are renamed; the current
// drive is not changed, and the drive's current directory is put back afterwards.
// Errors: 64 a bad old or new name, 58 the new name exists, 75 the parent cannot be entered
// or the rename was refused, 84 the current directory could not be put back; a missing
// directory keeps the system's number (76).
void RenameDirectory(const std::string& oldName, const std::string& newName);

}  // namespace dos
