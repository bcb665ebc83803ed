/*
 * Shows each key and the mouse state as the program receives them, until Esc is pressed twice in a
 * row. RunKeyCheck draws the frame and labels once, then loops: it polls the keyboard, reads the
 * mouse if there is one, and rewrites only the value fields beside the labels. HostMain switches
 * the mouse on or off and installs the back end before it calls this.
 */
#include "platform/host/KeyCheck.h"

#include <string>
#include <string_view>

#include "platform/pc/KeyNames.h"
#include "platform/pc/KeyboardBuffer.h"
#include "platform/pc/MouseDriver.h"
#include "platform/pc/VideoMemory.h"

namespace platform {

namespace {

constexpr std::uint8_t kBackColour = 0x17;   // white on blue
constexpr std::uint8_t kFrameColour = 0x1F;  // bright white on blue
constexpr std::uint8_t kValueColour = 0x1E;  // yellow on blue

constexpr std::string_view kTitle = " Key and mouse check ";
constexpr std::string_view kEndHint = "Press Esc twice to end.";
constexpr int kLabelCol = 6;
constexpr int kValueCol = 20;
// Values fill columns 20 to 75, clear of the frame at column 80.
constexpr int kValueWidth = 56;

struct Label {
  int row;
  std::string_view text;
};
constexpr int kKeyRow = 5, kNameRow = 6, kMouseRow = 9, kButtonsRow = 10;
constexpr Label kLabels[] = {
    {kKeyRow, "Last key:"}, {kNameRow, "Name:"}, {kMouseRow, "Mouse:"}, {kButtonsRow, "Buttons:"},
    {14, "Keys come in the PC's form: an ASCII code, or 0 and a scan code."},
    {15, "Alt and a letter is 0 and the letter key's scan code (Alt-C: 0, scan 46)."},
    {16, "The mouse is read in virtual pixels, 8 to a cell: column = x / 8 + 1."},
};

// width pads with blanks but does not cut. The padding wipes what a longer value left behind, as
// when none replaces left middle.
void PutText(int row, int col, std::string_view text, std::uint8_t attr, int width = 0) {
  int c = col;
  for (char ch : text) Video().Put(row, c++, Cell{static_cast<std::uint8_t>(ch), attr});
  while (c < col + width) Video().Put(row, c++, Cell{' ', attr});
}

void DrawFrame() {
  VideoMemory& video = Video();
  video.Fill(Cell{' ', kBackColour});
  // The edges run over columns 2 to 79 and rows 2 to 24, leaving the four corners to be put on
  // their own below.
  for (int c = 2; c < kScreenCols; ++c) {
    video.Put(1, c, Cell{205, kFrameColour});
    video.Put(kScreenRows, c, Cell{205, kFrameColour});
  }
  for (int r = 2; r < kScreenRows; ++r) {
    video.Put(r, 1, Cell{186, kFrameColour});
    video.Put(r, kScreenCols, Cell{186, kFrameColour});
  }
  video.Put(1, 1, Cell{201, kFrameColour});
  video.Put(1, kScreenCols, Cell{187, kFrameColour});
  video.Put(kScreenRows, 1, Cell{200, kFrameColour});
  video.Put(kScreenRows, kScreenCols, Cell{188, kFrameColour});
  // Centred: 21 characters in 80 columns start at (80 - 21) / 2 + 1 = 30. The title overwrites
  // part of the top edge, so it has to come after it.
  PutText(1, (kScreenCols - static_cast<int>(kTitle.size())) / 2 + 1, kTitle, kFrameColour);
  for (const Label& label : kLabels) PutText(label.row, kLabelCol, label.text, kBackColour);
  PutText(23, (kScreenCols - static_cast<int>(kEndHint.size())) / 2 + 1, kEndHint, kBackColour);
  video.cursor().hidden = true;
}

void ShowKey(PcKey key) {
  PutText(kKeyRow, kValueCol, PcKeyCode(key), kValueColour, kValueWidth);
  PutText(kNameRow, kValueCol, PcKeyName(key), kValueColour, kValueWidth);
}

std::string ButtonNames(int buttons) {
  std::string names;
  constexpr std::string_view kNames[] = {"left", "right", "middle"};
  for (int bit = 0; bit < 3; ++bit) {
    // Bits 0, 1 and 2 select the names in order: 5 gives left middle and 0 gives none. Higher bits
    // get no name, though ShowMouse still prints the whole number.
    if (!(buttons & (1 << bit))) continue;
    if (!names.empty()) names += ' ';
    names += kNames[bit];
  }
  return names.empty() ? "none" : names;
}

void ShowMouse(int x, int y, int buttons) {
  // Rows and columns count from 1, so x 79 and y 16 give column 10 and row 3.
  const std::string where = "x " + std::to_string(x) + ", y " + std::to_string(y) + "  (row " +
                            std::to_string(y / 8 + 1) + ", column " + std::to_string(x / 8 + 1) + ")";
  PutText(kMouseRow, kValueCol, where, kValueColour, kValueWidth);
  PutText(kButtonsRow, kValueCol, std::to_string(buttons) + "  (" + ButtonNames(buttons) + ")", kValueColour,
          kValueWidth);
}

}  // namespace

int RunKeyCheck() {
  DrawFrame();
  PutText(kKeyRow, kValueCol, "(none yet)", kValueColour, kValueWidth);
  const bool haveMouse = mouse::Reset();
  if (haveMouse) {
    mouse::Show();
    ShowMouse(0, 0, 0);
  } else {
    PutText(kMouseRow, kValueCol, "no mouse", kValueColour, kValueWidth);
  }
  // Starting at -1 makes even a first state of 0, 0, 0 count as a change.
  int lastX = -1, lastY = -1, lastButtons = -1;
  bool escBefore = false;
  for (;;) {
    PcKey key;
    if (keyboard::Poll(key)) {
      ShowKey(key);
      const bool esc = key == PcKey{27, 0};
      // The key is shown before this test, so the closing Esc appears too. Another key in between
      // clears escBefore, so Esc, a, Esc goes on; mouse movement does not clear it.
      if (esc && escBefore) break;
      escBefore = esc;
    }
    if (haveMouse) {
      int x = 0, y = 0, buttons = 0;
      mouse::GetState(x, y, buttons);
      if (x != lastX || y != lastY || buttons != lastButtons) {
        ShowMouse(x, y, buttons);
        lastX = x;
        lastY = y;
        lastButtons = buttons;
      }
    }
  }
  mouse::Hide();
  return 0;
}

}  // namespace platform
