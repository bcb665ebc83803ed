#pragma once
// Direct access to the screen's cells, as the PC's text memory gives it: shadows recolour
// cells with their characters kept, and the in-place field editor reads and writes them.
// Rows 1-25, columns 1-80; cells outside the screen read as a blank and ignore writes.
// The position and colour of the console are not touched.

#include <cstdint>

namespace rt {

std::uint8_t ScreenChar(int row, int col);
std::uint8_t ScreenAttr(int row, int col);
void PokeChar(int row, int col, std::uint8_t ch);
void PokeAttr(int row, int col, std::uint8_t attr);

}  // namespace rt
