#pragma once
// The mouse driver: a button mask and a position in virtual pixels (8 per cell), a
// show/hide count, and the text pointer drawn as the cell under it passed through two masks.

#include <cstdint>

#include "platform/pc/VideoMemory.h"

namespace platform::mouse {

// Whether the driver may answer at all (false with --no-mouse). Set by the host before start.
void SetEnabled(bool enabled);

// Reset: true when a mouse is there. The pointer is hidden (count -1), centred, buttons up.
bool Reset();
bool Present();
// Reads the input that is there (no wait), then the state. x 0-632, y 0-192, buttons bit 0
// left, bit 1 right, bit 2 middle. A press stays in the mask until one read has seen it.
void GetState(int& x, int& y, int& buttons);
void Show();
void Hide();
void SetPosition(int x, int y);
void SetTextPointer(std::uint16_t screenMask, std::uint16_t cursorMask);

// From the back ends: the pointer is over (row, col), 1-based, with these buttons down.
void Input(int row, int col, int buttons);

// Whether a button is down now, or a press has not been read yet.
bool ButtonsHeld();
// For the back ends: where the pointer is drawn, if it is shown now.
bool PointerShown(int& row, int& col);
// The cell as shown under the pointer: (cell AND screen mask) XOR cursor mask.
Cell UnderPointer(Cell cell);

}  // namespace platform::mouse
