#include "rt/MouseInterrupt.h"

#include <cstdint>

#include "platform/pc/MouseDriver.h"

namespace rt {

namespace {
constexpr int kButtons = 2;
}

// The platform's driver is always loaded; it answers the reset with 0 when there is no mouse.
bool MouseVectorSet() { return true; }

void MouseInterrupt(MouseRegisters& regs) {
  switch (regs.ax) {
    case 0: {
      const bool present = platform::mouse::Reset();
      regs.ax = present ? -1 : 0;
      regs.bx = present ? kButtons : 0;
      break;
    }
    case 1:
      platform::mouse::Show();
      break;
    case 2:
      platform::mouse::Hide();
      break;
    case 3:
      platform::mouse::GetState(regs.cx, regs.dx, regs.bx);
      break;
    case 4:
      platform::mouse::SetPosition(regs.cx, regs.dx);
      break;
    case 10:
      if (regs.bx == 0) {
        platform::mouse::SetTextPointer(static_cast<std::uint16_t>(regs.cx), static_cast<std::uint16_t>(regs.dx));
      }
      break;
    default:
      break;
  }
}

}  // namespace rt
