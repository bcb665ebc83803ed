#pragma once
// What the command interpreter prints itself ("Bad command or file name", the directory CD
// shows): written into video memory at the cursor, the way DOS writes through the video
// BIOS teletype: each cell keeps its colour, the line end goes to the next row's start, and
// the screen scrolls up one row at the bottom.

#include <string_view>

namespace platform {

void TeletypeWriteLine(std::string_view text);
// The text without a line end: the cursor stays after it.
void TeletypeWrite(std::string_view text);

}  // namespace platform
