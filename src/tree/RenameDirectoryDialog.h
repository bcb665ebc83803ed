#pragma once
// Renaming a directory: the new name edited in place after its parent, "Continue (Y/N) ?",
// then the parent made current on its drive through the command interpreter and the entry
// renamed there. A failed rename shows only its error number. The current drive and its
// directory are put back afterwards.

#include <string>

namespace tree {

// path (in): the directory, as C:\DOS\UTIL. cancelled (out): 1 when the user gave up (Esc,
// an all-blank name, "N") or the path is a drive root; 0 once a rename was attempted.
void RenameDirectoryDialog(const std::string& path, int& cancelled);

}  // namespace tree
