#include "platform/pc/VideoMemory.h"

namespace platform {

namespace {
bool Inside(int row, int col) { return row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols; }
std::size_t Index(int row, int col) { return static_cast<std::size_t>(row - 1) * kScreenCols + (col - 1); }
}  // namespace

VideoMemory::VideoMemory() { MarkAllDirty(); }

Cell VideoMemory::At(int row, int col) const { return Inside(row, col) ? cells_[Index(row, col)] : Cell{}; }

void VideoMemory::Put(int row, int col, Cell cell) {
  if (!Inside(row, col)) return;
  Cell& target = cells_[Index(row, col)];
  if (target == cell) return;
  target = cell;
  Dirty(row, col);
}

void VideoMemory::PutChar(int row, int col, std::uint8_t ch) {
  if (!Inside(row, col)) return;
  Put(row, col, Cell{ch, cells_[Index(row, col)].attr});
}

void VideoMemory::PutAttr(int row, int col, std::uint8_t attr) {
  if (!Inside(row, col)) return;
  Put(row, col, Cell{cells_[Index(row, col)].ch, attr});
}

void VideoMemory::Fill(Cell cell) {
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c) Put(r, c, cell);
}

void VideoMemory::FillRows(int top, int bottom, Cell cell) {
  for (int row = top < 1 ? 1 : top; row <= bottom && row <= kScreenRows; ++row) {
    Cell* cells = &cells_[Index(row, 1)];
    int lo = kScreenCols + 1, hi = 0;
    for (int col = 1; col <= kScreenCols; ++col) {
      if (cells[col - 1] == cell) continue;
      cells[col - 1] = cell;
      if (lo > col) lo = col;
      hi = col;
    }
    if (hi == 0) continue;
    Dirty(row, lo);
    Dirty(row, hi);
  }
}

void VideoMemory::Dirty(int row, int col) {
  int& lo = dirtyLo_[row - 1];
  int& hi = dirtyHi_[row - 1];
  if (lo > hi) {
    lo = hi = col;
  } else {
    if (col < lo) lo = col;
    if (col > hi) hi = col;
  }
  anyDirty_ = true;
  Touch();
}

void VideoMemory::MarkShown() {
  dirtyLo_.fill(kScreenCols + 1);
  dirtyHi_.fill(0);
  anyDirty_ = false;
}

void VideoMemory::MarkAllDirty() {
  dirtyLo_.fill(1);
  dirtyHi_.fill(kScreenCols);
  anyDirty_ = true;
  Touch();
}

VideoMemory& Video() {
  static VideoMemory screen;
  return screen;
}

}  // namespace platform
