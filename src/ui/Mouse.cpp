#include "ui/Mouse.h"

#include <cstdint>

#include "rt/MouseInterrupt.h"

namespace ui {

int MousePresent = 0;
int MouseX = 0;
int MouseY = 0;
int MouseButtons = 0;

namespace {

// The low byte of the reset's answer; every other operation tests it.
std::uint8_t driverFlag = 0;

enum DriverFunction { kReset = 0, kShow = 1, kHide = 2, kState = 3, kPosition = 4, kTextPointer = 10 };

rt::MouseRegisters Call(int function, int bx = 0, int cx = 0, int dx = 0) {
  rt::MouseRegisters regs{function, bx, cx, dx};
  rt::MouseInterrupt(regs);
  return regs;
}

// The driver ANDs the cell with the screen mask, then XORs it with the cursor mask. Keeping a
// colour sets screen bits only, inverting sets both, and a fixed colour leaves the screen bits
// clear so the cursor bits land unchanged: 12 gives 0x0C00.
void AddForeground(TextPointerMasks& masks, int setting) {
  if (setting == -1) {
    masks.screen |= 0x0F00;
  } else if (setting == -2) {
    masks.screen |= 0x0700;
    masks.cursor |= 0x0700;
  } else {
    masks.cursor |= (setting & 255) * 256;
  }
}

void AddBackground(TextPointerMasks& masks, int setting) {
  if (setting == -1) {
    masks.screen |= 0xF000;
  } else if (setting == -2) {
    masks.screen |= 0x7000;
    masks.cursor |= 0x7000;
  } else {
    // Three bits fit below bit 15: 4 becomes 0x4000, and 9 wraps to 1, giving 0x1000.
    masks.cursor |= (setting & 7) * 4096;
  }
}

}  // namespace

void MouseReset(int& present) {
  if (!rt::MouseVectorSet()) {
    present = 0;
    return;
  }
  const rt::MouseRegisters regs = Call(kReset);
  present = regs.ax;
  driverFlag = static_cast<std::uint8_t>(regs.ax & 0xFF);
}

void MouseGetState(int& x, int& y, int& buttons) {
  if (driverFlag == 0) {
    x = y = buttons = 0;
    return;
  }
  const rt::MouseRegisters regs = Call(kState);
  x = regs.cx;
  y = regs.dx;
  buttons = regs.bx & 7;
}

void MouseHide() {
  if (driverFlag != 0) Call(kHide);
}

void MouseShow() {
  if (driverFlag != 0) Call(kShow);
}

void MouseSetPosition(int x, int y) {
  if (driverFlag != 0) Call(kPosition, 0, x, y);
}

TextPointerMasks MasksForTextPointer(int foreground, int background) {
  TextPointerMasks masks;
  AddForeground(masks, foreground);
  AddBackground(masks, background);
  return masks;
}

void MouseSetTextPointer(int foreground, int background) {
  if (driverFlag == 0) return;
  const TextPointerMasks masks = MasksForTextPointer(foreground, background);
  Call(kTextPointer, 0, masks.screen & 0xFFFF, masks.cursor & 0xFFFF);
}

void ShowPointer() {
  if (!MousePresent) return;
  MouseSetPosition(MouseX, MouseY);
  MouseShow();
}

void WaitForMouseRelease() {
  if (!MousePresent) return;
  do {
    MouseGetState(MouseX, MouseY, MouseButtons);
  } while (MouseButtons != 0);
}

void ShowPointerAfterRelease() {
  ShowPointer();
  WaitForMouseRelease();
}

}  // namespace ui
