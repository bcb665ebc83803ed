/*
 * Writes characters and colours into video memory and moves the position through it, confined to a
 * scrolling band of rows. The position is the video cursor itself, while the window, colour and
 * pending wrap sit in one static state that the functions here share. Print and PutByte leave the
 * cursor on column 80 after filling it and set the pending wrap, which the next character turns
 * into a NewLine. Code that moves the cursor must therefore settle that flag too, as Locate does
 * by clearing it.
 */
#include "rt/Console.h"

#include <algorithm>

#include "platform/pc/Backend.h"
#include "platform/pc/VideoMemory.h"

namespace rt {

namespace {

constexpr int kRows = platform::kScreenRows;
constexpr int kCols = platform::kScreenCols;

struct ConsoleState {
  int top = 1;
  int bottom = kRows;
  int foreground = 7;
  int background = 0;
  // A character was printed in column 80: the move to the next row waits for the next one.
  bool wrapPending = false;
};

ConsoleState& Console() {
  static ConsoleState state;
  return state;
}

platform::Cursor& Cursor() { return platform::Video().cursor(); }

void ScrollWindow() {
  platform::VideoMemory& video = platform::Video();
  const ConsoleState& s = Console();
  // Runs from the top down, so each row is copied up before it is overwritten itself.
  for (int row = s.top; row < s.bottom; ++row) {
    for (int col = 1; col <= kCols; ++col) video.Put(row, col, video.At(row + 1, col));
  }
  const platform::Cell blank{' ', CurrentAttr()};
  for (int col = 1; col <= kCols; ++col) video.Put(s.bottom, col, blank);
}

void NewLine() {
  ConsoleState& s = Console();
  platform::Cursor& cursor = Cursor();
  s.wrapPending = false;
  cursor.col = 1;
  // Only the window's last row scrolls. A cursor placed below the window moves down to row 25 and
  // then stays there, returning to column 1.
  if (cursor.row == s.bottom) {
    ScrollWindow();
  } else if (cursor.row < kRows) {
    ++cursor.row;
  }
}

void PutByte(std::uint8_t ch) {
  ConsoleState& s = Console();
  if (s.wrapPending) NewLine();
  platform::Cursor& cursor = Cursor();
  platform::Video().Put(cursor.row, cursor.col, platform::Cell{ch, CurrentAttr()});
  if (cursor.col == kCols) {
    s.wrapPending = true;
  } else {
    ++cursor.col;
  }
}

// The column the next character lands in (81 when a wrap is pending).
int NextColumn() { return Console().wrapPending ? kCols + 1 : Cursor().col; }

}  // namespace

void Locate(int row, int col) {
  platform::Cursor& cursor = Cursor();
  cursor.row = std::clamp(row, 1, kRows);
  cursor.col = std::clamp(col, 1, kCols);
  Console().wrapPending = false;
}

int CursorRow() { return platform::Video().cursor().row; }
int CursorCol() { return platform::Video().cursor().col; }

void Color(int foreground, int background) {
  // The masks wrap out-of-range values (32 becomes 0) and keep the background clear of the blink
  // bit in CurrentAttr.
  Console().foreground = foreground & 31;
  Console().background = background & 7;
}

void Color(int foreground) { Console().foreground = foreground & 31; }

std::uint8_t CurrentAttr() {
  const ConsoleState& s = Console();
  // Foreground 20 on background 1 gives 4 + 16 + 128 = 148: colour 4, background 1, blinking.
  return static_cast<std::uint8_t>((s.foreground & 15) | (s.background << 4) | ((s.foreground & 16) ? 0x80 : 0));
}

// A row's share of the text at a time, as PutByte puts each character: a pending wrap moves
// on first, and a character put in column 80 leaves the next one to wrap.
void Print(std::string_view text) {
  ConsoleState& s = Console();
  platform::VideoMemory& video = platform::Video();
  const std::uint8_t attr = CurrentAttr();
  while (!text.empty()) {
    if (s.wrapPending) NewLine();
    platform::Cursor& cursor = video.cursor();
    // At least 1 while the column is within 1-80, so the loop always advances. Five characters at
    // column 78 put three here, and the other two start the next row.
    const int count = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(kCols - cursor.col + 1)));
    video.PutRun(cursor.row, cursor.col, text.data(), count, attr);
    text.remove_prefix(static_cast<std::size_t>(count));
    if (cursor.col + count - 1 == kCols) {
      s.wrapPending = true;
      cursor.col = kCols;
    } else {
      cursor.col += count;
    }
  }
}

void PrintLine(std::string_view text) {
  Print(text);
  NewLine();
}

void Tab(int column) {
  column = std::clamp(column, 1, kCols);
  // With a wrap pending the next column is 81, so even Tab(80) starts a new line.
  if (NextColumn() > column) NewLine();
  while (NextColumn() < column) PutByte(' ');
}

void EraseBack() {
  ConsoleState& s = Console();
  platform::Cursor& cursor = Cursor();
  // With a wrap pending the cursor still stands on the last character, so dropping the flag is
  // enough.
  if (s.wrapPending) {
    s.wrapPending = false;
  } else if (cursor.col > 1) {
    --cursor.col;
  } else if (cursor.row > s.top) {
    --cursor.row;
    cursor.col = kCols;
  } else {
    return;
  }
  platform::Video().Put(cursor.row, cursor.col, platform::Cell{' ', CurrentAttr()});
}

void Cls() {
  platform::VideoMemory& video = platform::Video();
  const ConsoleState& s = Console();
  video.FillRows(s.top, s.bottom, platform::Cell{' ', CurrentAttr()});
  Locate(s.top, 1);
}

void Beep() { platform::Beep(); }

void View(int top, int bottom) {
  ConsoleState& s = Console();
  s.top = std::clamp(top, 1, kRows);
  // Uses the top already clamped, so a bottom above it gives a one-row window: View(10, 5) is row
  // 10 alone.
  s.bottom = std::clamp(bottom, s.top, kRows);
  Locate(s.top, 1);
}

void ViewReset() { View(1, kRows); }

int ViewTop() { return Console().top; }
int ViewBottom() { return Console().bottom; }

void ShowCursor(bool shown) { Cursor().hidden = !shown; }

}  // namespace rt
