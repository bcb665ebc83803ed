#pragma once
// The console: position, colour, printing with and without ending the line, tab, clear,
// beep, and a text window that limits printing to a band of rows. Rows 1-25, columns 1-80.
// The position is the video cursor's. Printing past column 80 goes on at the next row (the
// move happens when the next character comes, so a text that ends in column 80 of the last
// row does not scroll); ending a line on the window's last row scrolls the window (only
// the window).

#include <cstdint>
#include <string_view>

namespace rt {

void Locate(int row, int col);
int CursorRow();
int CursorCol();

// Foreground 0-15, +16 blinks; background 0-7.
void Color(int foreground, int background);
void Color(int foreground);  // keeps the background
// The attribute byte of the current colour: foreground bits 0-3, background 4-6, blink 7.
std::uint8_t CurrentAttr();

void Print(std::string_view text);          // without ending the line
void PrintLine(std::string_view text = {});  // ending the line
// Takes back the last character printed: blanks it and puts the position on it (from
// column 1 to column 80 of the row above, inside the window). Line input's Backspace.
void EraseBack();
// Blanks up to column n, or a new line first when already past it.
void Tab(int column);

void Cls();  // clears the window and puts the position at its top-left
void Beep();

// The text window; the position goes to the window's first row, column 1.
void View(int top, int bottom);
void ViewReset();  // back to rows 1-25, position at row 1, column 1
int ViewTop();
int ViewBottom();

// The hardware cursor shown or not (line input shows it).
void ShowCursor(bool shown);

}  // namespace rt
