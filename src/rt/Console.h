#pragma once
// The console: position, colour, printing with and without ending the line, tab, clear,
// beep, and a text window that limits printing to a band of rows. Rows 1-25, columns 1-80.
// Printing past column 80 goes on at the next row; ending a line on the window's last row
// scrolls the window (only the window).

#include <string_view>

namespace rt {

void Locate(int row, int col);
int CursorRow();
int CursorCol();

// Foreground 0-15, +16 blinks; background 0-7.
void Color(int foreground, int background);
void Color(int foreground);  // keeps the background

void Print(std::string_view text);          // without ending the line
void PrintLine(std::string_view text = {});  // ending the line
// Blanks up to column n, or a new line first when already past it.
void Tab(int column);

void Cls();  // clears the window and puts the position at its top-left
void Beep();

void View(int top, int bottom);  // the text window
void ViewReset();                // back to rows 1-25

}  // namespace rt
