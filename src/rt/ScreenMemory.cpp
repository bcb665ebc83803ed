/*
 * Passes every cell read and write straight to the platform's video memory, keeping no state here,
 * with the row before the column.
 */
#include "rt/ScreenMemory.h"

#include "platform/pc/VideoMemory.h"

namespace rt {

std::uint8_t ScreenChar(int row, int col) { return platform::Video().At(row, col).ch; }
std::uint8_t ScreenAttr(int row, int col) { return platform::Video().At(row, col).attr; }
void PokeChar(int row, int col, std::uint8_t ch) { platform::Video().PutChar(row, col, ch); }
void PokeAttr(int row, int col, std::uint8_t attr) { platform::Video().PutAttr(row, col, attr); }

}  // namespace rt
