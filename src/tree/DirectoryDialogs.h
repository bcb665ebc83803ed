#pragma once
// Creating and removing a directory: the dialogs of the tree browser's (C)reate and
// (D)elete, and the main menu's Create Directory item. A failure to create or remove is
// reported by the error trap; the dialog then returns as after success.

#include <string>

namespace tree {

// Asks for the name of a new directory under path (C:\DOS, or C:\ for a root; a backslash
// is appended to it when it has none) and, after "Continue (Y/N) ?", makes it.
// cancelled (out): 1 when the user gave up (an empty name, "N"); left alone otherwise.
void CreateDirectoryDialog(std::string& path, int& cancelled);

// Asks "Delete (Y/N) ?" for the directory path and removes it. A drive root (a path of
// fewer than 4 characters) is never removed: cancelled becomes 1 without a word.
void RemoveDirectoryDialog(const std::string& path, int& cancelled);

// The main menu's item: a drive from the drive menu, then a new directory below its root.
// After a directory made on C: the C: tree files are rebuilt. The tree tables are empty
// when it returns.
void CreateDirectoryItem();

// The question "<word>(Y/N) ? " at (row, column) with "Y" and "N" in KeyColor, answered by
// either letter in either case or a click on the "Y" or "N": 'Y' or 'N'.
char YesNoQuestion(const std::string& word, int row, int column);

}  // namespace tree
