#pragma once
// The main menu's File Maintenance: the drive box and drive menu, then the drive's tree in
// the tree browser and the file list of the directory chosen there, again and again,
// until the drive menu is left.

namespace shell {

void FileMaintenance();

}  // namespace shell
