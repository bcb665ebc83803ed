/*
 * Stores the screen's cells and, for each row, one span of changed columns. Cell writes compare
 * first, so a write that changes nothing leaves no mark. Changes go through Dirty, which widens
 * the row's span and raises the generation; MarkShown empties the spans but leaves the generation
 * as it is.
 */
#include "platform/pc/VideoMemory.h"

#include <algorithm>
#include <iterator>

namespace platform {

namespace {
bool Inside(int row, int col) { return row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols; }
// Row 2, column 1 gives (2 - 1) * 80 + 0 = 80, the first cell of the second row.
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

void VideoMemory::PutRun(int row, int col, const char* chars, int count, std::uint8_t attr) {
  // A run that does not fit goes through Put, which drops the cells outside; the path below checks
  // no bounds.
  if (count <= 0 || row < 1 || row > kScreenRows || col < 1 || col + count - 1 > kScreenCols) {
    for (int i = 0; i < count; ++i) Put(row, col + i, Cell{static_cast<std::uint8_t>(chars[i]), attr});
    return;
  }
  Cell* cells = &cells_[Index(row, col)];
  // Starts as an empty span; writing ABC over AXC in the same attribute leaves lo and hi both 1.
  int lo = count, hi = -1;
  for (int i = 0; i < count; ++i) {
    const Cell cell{static_cast<std::uint8_t>(chars[i]), attr};
    if (cells[i] == cell) continue;
    cells[i] = cell;
    if (lo > i) lo = i;
    hi = i;
  }
  if (hi < 0) return;
  Dirty(row, col + lo);
  Dirty(row, col + hi);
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

// Each row's first and last cells that differ found first, and what lies between them
// filled (a cell already so is written again, unchanged).
void VideoMemory::FillRows(int top, int bottom, Cell cell) {
  const auto differs = [cell](const Cell& at) { return !(at == cell); };
  for (int row = top < 1 ? 1 : top; row <= bottom && row <= kScreenRows; ++row) {
    Cell* begin = &cells_[Index(row, 1)];
    Cell* end = begin + kScreenCols;
    Cell* first = std::find_if(begin, end, differs);
    if (first == end) continue;
    // base() points one past the cell found, hence the - 1; the search always finds one, as first
    // itself differs.
    Cell* last = std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(first), differs).base() - 1;
    std::fill(first, last + 1, cell);
    Dirty(row, static_cast<int>(first - begin) + 1);
    Dirty(row, static_cast<int>(last - begin) + 1);
  }
}

void VideoMemory::Dirty(int row, int col) {
  int& lo = dirtyLo_[row - 1];
  int& hi = dirtyHi_[row - 1];
  // Changes at columns 5 and 10 give one span, 5 to 10, with the unchanged cells between included.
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
  // 81 and 0 make lo greater than hi, which Dirty takes as empty.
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
