#pragma once
// The pop-up menu chooser: a shadowed box with a title, the items and an "(ESC)   Quit"
// line; the arrow keys move a highlight (wrapping), Enter chooses, Esc leaves, and a left
// click chooses the row under the pointer.

#include <string>
#include <vector>

namespace ui {

// menuItems[0] is item 1; all items are as wide as item 1 and carry their own blanks.
// In: menuCount = N, menuRow = the row of item 1, menuColumn = the pointer's column (item
// texts start one column to its right). Out: menuCount = the choice (1-N, 0 for Esc; a
// click on another row of the box gives that row's offset from item 1, plus one), menuRow =
// the row last highlighted. The box stays on the screen without highlight; the mouse
// pointer is hidden. With fewer items than menuCount (or none) nothing is drawn and the
// choice is 0.
void ChooseFromMenu(const std::vector<std::string>& menuItems, const std::string& menuTitle, int& menuCount,
                    int& menuRow, const int& menuColumn);

// The column where a text of `length` starts, centred over items of `width` that start one
// column right of `column`: column + width / 2 - length / 2, halves rounded to even.
int MenuCentreColumn(int column, int width, int length);

}  // namespace ui
