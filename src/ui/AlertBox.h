#pragma once
// The Abort/Retry box of a drive that is not ready or cannot be read: a double frame over
// rows 14-16, columns 18-62 in white on AlertBackColor, and its one line at row 15.

#include <string>

namespace ui {

enum class DriveAlert { kNotReady, kReadError };

// The frame, in white on AlertBackColor (no shadow).
void DrawAlertFrame();
// The 41-character line at row 15, columns 20-60, "A" and "R" in KeyColor, ending the line.
void PrintAbortRetryLine(DriveAlert alert);
// "A" or "R" for a key that is one of them in either case; 0 otherwise.
char AbortRetryAnswer(const std::string& key);
// "A" or "R" for the left button alone down over that letter's cell of the line (mouse
// position in virtual pixels, 8 a cell); 0 for any other cell or buttons.
char AbortRetryClick(DriveAlert alert, int mouseX, int mouseY, int buttons);

}  // namespace ui
