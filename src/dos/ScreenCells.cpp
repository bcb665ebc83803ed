/*
 * Turns byte offsets in the text page into rows and columns for the platform's video memory. Reads
 * and writes check the offset cell by cell, so a run that leaves the page loses just the cells
 * outside it.
 */
#include "dos/ScreenCells.h"

namespace dos {

namespace {

constexpr int kPageBytes = platform::kScreenRows * kRowBytes;

bool InPage(int offset) { return offset >= 0 && offset < kPageBytes; }
// With 160 bytes a row, offset 162 is row 2, column 2.
int RowOf(int offset) { return offset / kRowBytes + 1; }
int ColumnOf(int offset) { return (offset % kRowBytes) / 2 + 1; }

}  // namespace

std::uint8_t ReadCellChar(int offset) {
  const platform::Cell cell = ReadCell(offset & ~1);
  return (offset & 1) != 0 ? cell.attr : cell.ch;
}

platform::Cell ReadCell(int offset) {
  if (!InPage(offset)) return platform::Cell{};
  return platform::Video().At(RowOf(offset), ColumnOf(offset));
}

void PutCellByte(int offset, std::uint8_t value) {
  if (!InPage(offset)) return;
  if ((offset & 1) != 0) {
    platform::Video().PutAttr(RowOf(offset), ColumnOf(offset), value);
  } else {
    platform::Video().PutChar(RowOf(offset), ColumnOf(offset), value);
  }
}

void PutCell(int offset, platform::Cell cell) {
  if (!InPage(offset)) return;
  platform::Video().Put(RowOf(offset), ColumnOf(offset), cell);
}

void MoveCells(int from, int to, int count) {
  if (count <= 0 || from == to) return;
  // The copy starts at the end that the target overlaps, so no source cell is overwritten before
  // it is read.
  if (to < from) {
    for (int i = 0; i < count; ++i) PutCell(to + i * 2, ReadCell(from + i * 2));
  } else {
    for (int i = count - 1; i >= 0; --i) PutCell(to + i * 2, ReadCell(from + i * 2));
  }
}

void FillCells(int offset, int count, platform::Cell cell) {
  for (int i = 0; i < count; ++i) PutCell(offset + i * 2, cell);
}

}  // namespace dos
