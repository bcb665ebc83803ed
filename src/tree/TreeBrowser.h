#pragma once
// The tree browser: the drive's drawn tree, 16 lines at a time, a highlight moved with
// Up and Down (or by clicking "(Up)" and "(Dn)" in the command bar, which repeat while the
// button is held), Enter to choose the highlighted directory, Esc to leave; C, D and R
// create a subdirectory, remove or rename the highlighted directory, after which the
// tree is loaded again and the browser starts over at the root.

#include <string>

namespace tree {

// drive (in): "C:". path (out): the chosen directory (C:\DOS\UTIL, or C:\ for the root),
// or empty after Esc. treeEnd (in/out): the tables' bound; the reloads after a directory
// command change it. A drive without subdirectories (treeEnd 2) returns its root at once,
// showing nothing. Otherwise the colours come back white on black, the mouse pointer
// hidden and the whole screen the text window.
void TreeBrowser(const std::string& drive, std::string& path, int& treeEnd);

}  // namespace tree
