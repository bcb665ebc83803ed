#pragma once
// Text at a place on the screen: the cursor to row, column, the colour on black, the text.

#include <string_view>

namespace ui {

void PrintAt(int row, int column, int colour, std::string_view text);

}  // namespace ui
