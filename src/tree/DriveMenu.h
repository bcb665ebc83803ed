#pragma once
// The drive menu: A:, B: or C: from a pop-up menu, or any other drive by its letter after
// "Other:". Once a drive is chosen its tree is loaded into the tree tables (the C: tree
// files for "C:", a fresh scan for any other drive).

#include <string>

namespace tree {

// drive (out): "A:" ... "Z:", or empty when nothing was chosen (Esc; after "Other:" a key
// that is no letter, or the letter of no drive). treeEnd (out): set by the tree loader.
// Callers set OpStatus to kGuarded first; it comes back kAborted when the user gave up on a
// drive that was not ready.
void DriveMenu(std::string& drive, int& treeEnd);

// The shaded box beside the drive menu that says what the drive is chosen for, on two lines
// ("Choose Drive for", "File Maintenance").
void DrawDriveChoiceBox(const std::string& firstLine, const std::string& secondLine);

}  // namespace tree
