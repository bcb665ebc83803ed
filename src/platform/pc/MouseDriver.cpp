/*
 * Keeps the state of an emulated text-mode mouse in one shared object. Reset must find a mouse
 * before reads, showing or moving have an effect. Back ends feed reports in through Input, and a
 * state read pumps the back end first so that fresh reports are included. When the pointer's look
 * or place changes, video memory is marked dirty so that the next Present draws it again.
 */
#include "platform/pc/MouseDriver.h"

#include <algorithm>

#include "platform/pc/Backend.h"
#include "platform/pc/Idle.h"

namespace platform::mouse {

namespace {

constexpr int kMaxX = (kScreenCols - 1) * 8;
constexpr int kMaxY = (kScreenRows - 1) * 8;

struct State {
  bool enabled = true;
  bool present = false;
  int x = 0;
  int y = 0;
  int down = 0;     // buttons down now
  int latched = 0;  // presses not yet seen by a read
  // Shown at 0, hidden below it; the count never rises above 0.
  int showCount = -1;
  std::uint16_t screenMask = 0x77FF;
  std::uint16_t cursorMask = 0x7700;
};

State& Driver() {
  static State state;
  return state;
}

void Moved() { Video().MarkAllDirty(); }

}  // namespace

void SetEnabled(bool enabled) { Driver().enabled = enabled; }

bool Reset() {
  State& s = Driver();
  // Presence is settled here and kept until the next Reset, so a later SetEnabled alone does not
  // change it.
  s.present = s.enabled && CurrentBackend().ReportsMouse();
  s.showCount = -1;
  s.x = (kScreenCols / 2) * 8;
  s.y = (kScreenRows / 2) * 8;
  s.down = s.latched = 0;
  return s.present;
}

bool Present() { return Driver().present; }

void GetState(int& x, int& y, int& buttons) {
  State& s = Driver();
  if (!s.present) {
    x = y = buttons = 0;
    return;
  }
  // The pump may call Input, which changes the same state, so the position and buttons are copied
  // only afterwards.
  CurrentBackend().Pump(idle::NextMouseWaitMs(), Backend::Reader::kMouse);
  idle::ShowIfDue();
  x = s.x;
  y = s.y;
  // A press and release between two reads leaves down at 0 but latched at 1: this read reports the
  // button, the next one does not.
  buttons = (s.down | s.latched) & 7;
  s.latched = 0;
}

void Show() {
  State& s = Driver();
  if (!s.present) return;
  // Only the step from -1 to 0 makes the pointer appear. After two more Hide calls the count is -3
  // and three Show calls are needed.
  if (s.showCount < 0 && ++s.showCount == 0) Moved();
}

void Hide() {
  State& s = Driver();
  if (!s.present) return;
  if (s.showCount-- == 0) Moved();
}

void SetPosition(int x, int y) {
  State& s = Driver();
  if (!s.present) return;
  // Rounds down to the cell's left edge: 13 becomes 8.
  s.x = std::clamp(x, 0, kMaxX) / 8 * 8;
  s.y = std::clamp(y, 0, kMaxY) / 8 * 8;
  Moved();
}

void SetTextPointer(std::uint16_t screenMask, std::uint16_t cursorMask) {
  State& s = Driver();
  if (!s.present) return;
  s.screenMask = screenMask;
  s.cursorMask = cursorMask;
  Moved();
}

void Input(int row, int col, int buttons) {
  State& s = Driver();
  const int x = (std::clamp(col, 1, kScreenCols) - 1) * 8;
  const int y = (std::clamp(row, 1, kScreenRows) - 1) * 8;
  if (x != s.x || y != s.y) {
    s.x = x;
    s.y = y;
    // A hidden pointer moves without a repaint.
    if (s.showCount == 0) Moved();
  }
  // Must come before down is replaced, since a new press is a button set now but not in the old
  // value.
  s.latched |= buttons & ~s.down;
  s.down = buttons & 7;
}

bool ButtonsHeld() { return Driver().present && (Driver().down | Driver().latched) != 0; }

bool PointerShown(int& row, int& col) {
  const State& s = Driver();
  if (!s.present || s.showCount < 0) return false;
  row = s.y / 8 + 1;
  col = s.x / 8 + 1;
  return true;
}

Cell UnderPointer(Cell cell) {
  const State& s = Driver();
  // The attribute is the high byte and the character the low one. With the default masks, 0x0741
  // stays 0x0741 after the AND and becomes 0x7041 after the XOR: same character, foreground and
  // background swapped.
  const std::uint16_t word = static_cast<std::uint16_t>((cell.attr << 8) | cell.ch);
  const std::uint16_t shown = static_cast<std::uint16_t>((word & s.screenMask) ^ s.cursorMask);
  return Cell{static_cast<std::uint8_t>(shown & 0xFF), static_cast<std::uint8_t>(shown >> 8)};
}

}  // namespace platform::mouse
