#pragma once
// The mouse: six small operations over the driver's interrupt, and the module-wide state
// they fill. Every operation but the reset does nothing when no driver answered the reset.
// Positions are virtual pixels, 8 per cell: column = MouseX / 8 + 1, row = MouseY / 8 + 1.

namespace ui {

extern int MousePresent;  // -1 when a driver answered the reset, 0 otherwise
extern int MouseX;        // 0-632
extern int MouseY;        // 0-192
extern int MouseButtons;  // bit 0 left, bit 1 right, bit 2 middle

void MouseReset(int& present);
void MouseGetState(int& x, int& y, int& buttons);
void MouseHide();
void MouseShow();
void MouseSetPosition(int x, int y);
// Each setting: -1 keeps that part of the cell's colour, -2 inverts it, any other value sets
// it (foreground 0-255 into the high byte, background 0-7 into bits 12-14).
void MouseSetTextPointer(int foreground, int background);

// The screen and cursor masks MouseSetTextPointer gives the driver for the two settings.
struct TextPointerMasks {
  int screen = 0x00FF;  // the character under the pointer kept, its colours cleared
  int cursor = 0x0000;
};
TextPointerMasks MasksForTextPointer(int foreground, int background);

// When there is a mouse: puts the pointer back where it was last seen and shows it.
void ShowPointer();
// When there is a mouse: reads it until no button is down.
void WaitForMouseRelease();
// Both, so that a button still held from an earlier screen is not taken as a click.
void ShowPointerAfterRelease();

}  // namespace ui
