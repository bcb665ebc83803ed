/*
 * Draws boxes as console text, row by row, and recolours screen cells through their attribute
 * bytes. Frames move the cursor and use the current colour; shading does neither.
 */
#include "ui/Frames.h"

#include <string>

#include "rt/Console.h"
#include "rt/ScreenMemory.h"
#include "ui/Mouse.h"

namespace ui {

namespace {

constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD', kVertical = '\xBA';

void PrintFrameRow(int row, int left, char first, char fill, char last, int width) {
  rt::Locate(row, left);
  std::string line;
  line.reserve(static_cast<std::size_t>(width) + 2);
  line += first;
  line.append(static_cast<std::size_t>(width), fill);
  line += last;
  rt::Print(line);
}

}  // namespace

void DrawDoubleFrame(int top, int bottom, int left, int right) {
  // Columns 10 to 15 give 4: two border characters and four fills. At 0 the borders touch; a
  // negative width must stop here, before the cast to size_t makes it huge.
  const int inner = right - left - 1;
  if (inner < 0) return;
  PrintFrameRow(top, left, kTopLeft, kHorizontal, kTopRight, inner);
  for (int row = top + 1; row <= bottom - 1; ++row) PrintFrameRow(row, left, kVertical, ' ', kVertical, inner);
  PrintFrameRow(bottom, left, kBottomLeft, kHorizontal, kBottomRight, inner);
}

void ShadeRect(int top, int left, int bottom, int right, int colour) {
  // A visible text pointer alters the cell under it, and the driver could later restore the old
  // attribute over the new one.
  MouseHide();
  const auto attribute = static_cast<unsigned char>(colour & 0xFF);
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) rt::PokeAttr(row, col, attribute);
  }
  MouseShow();
}

}  // namespace ui
