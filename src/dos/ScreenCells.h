#pragma once
// Direct access to the text screen's cell memory, by byte offset in the page as on the PC:
// the cell at (row, column) starts at (row - 1) x 160 + (column - 1) x 2; its character
// byte comes first, its attribute byte second. Offsets outside the page read as a blank and
// are not written.

#include <cstdint>

#include "platform/pc/VideoMemory.h"

namespace dos {

inline constexpr int kRowBytes = platform::kScreenCols * 2;

// The offset of the cell at a 1-based row and column.
constexpr int CellOffset(int row, int column) { return (row - 1) * kRowBytes + (column - 1) * 2; }

std::uint8_t ReadCellChar(int offset);
platform::Cell ReadCell(int offset);
// Writes the byte at an offset: the character at an even offset, the attribute at an odd one.
void PutCellByte(int offset, std::uint8_t value);
void PutCell(int offset, platform::Cell cell);
// Moves a run of cells, overlapping in either direction.
void MoveCells(int from, int to, int count);
void FillCells(int offset, int count, platform::Cell cell);

}  // namespace dos
