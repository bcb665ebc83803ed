/*
 * Text goes cell by cell to the shared screen's cursor, which is left on the next free cell, so
 * calls continue one another.
 */
#include "platform/pc/TeletypeOutput.h"

#include "platform/pc/VideoMemory.h"

namespace platform {

namespace {

constexpr Cell kScrolledInCell{' ', 0x07};

void ScrollUp(VideoMemory& video) {
  // Top down, so each row is read before it is overwritten.
  for (int row = 1; row < kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) video.Put(row, col, video.At(row + 1, col));
  }
  for (int col = 1; col <= kScreenCols; ++col) video.Put(kScreenRows, col, kScrolledInCell);
}

void NewLine(VideoMemory& video) {
  Cursor& cursor = video.cursor();
  cursor.col = 1;
  if (cursor.row < kScreenRows) {
    ++cursor.row;
  } else {
    ScrollUp(video);
  }
}

}  // namespace

void TeletypeWriteLine(std::string_view text) {
  TeletypeWrite(text);
  NewLine(Video());
}

void TeletypeWrite(std::string_view text) {
  VideoMemory& video = Video();
  for (const char c : text) {
    Cursor& cursor = video.cursor();
    video.PutChar(cursor.row, cursor.col, static_cast<std::uint8_t>(c));
    // The wrap comes with column 80 itself: 80 characters from column 1 already end on the next
    // row.
    if (cursor.col < kScreenCols) {
      ++cursor.col;
    } else {
      NewLine(video);
    }
  }
}

}  // namespace platform
