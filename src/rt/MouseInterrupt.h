#pragma once
// The module's call of the mouse driver's software interrupt (the driver itself is
// platform/pc/MouseDriver.h): a function number in ax and its registers, answered in the
// registers as the driver answers them.
//   0  reset and status      ax out: -1 installed, 0 not; bx out: number of buttons
//   1  show the pointer
//   2  hide the pointer
//   3  position and buttons  bx out: buttons (bit 0 left, 1 right, 2 middle); cx x, dx y
//   4  move the pointer      cx x, dx y
//   10 text pointer          bx 0 (software pointer), cx screen mask, dx cursor mask
// Positions are virtual pixels, 8 per text cell (x 0-632, y 0-192).

namespace rt {

struct MouseRegisters {
  int ax = 0;
  int bx = 0;
  int cx = 0;
  int dx = 0;
};

// Whether the interrupt's vector is set, i.e. a call can be made at all.
bool MouseVectorSet();
void MouseInterrupt(MouseRegisters& regs);

}  // namespace rt
