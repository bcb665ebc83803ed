// The cells a character takes, against the Unicode East Asian Width data (W and F two;
// A, N, Na, H one) and the combining marks (none), at the edges of the ranges; and the
// accented letters of a letter and a combining accent.

#include <gtest/gtest.h>

#include "platform/interp/CharacterCells.h"

namespace {

using platform::CellsOf;
using platform::Composed;

TEST(CharacterCells, WideAndZeroWidthRanges) {
  const struct {
    char32_t cp;
    int cells;
  } cases[] = {
      {U'A', 1},     {0x00E9, 1},   {0x0300, 0},   {0x036F, 0},   {0x0370, 1},   {0x200B, 0},
      {0x2010, 1},   {0x10FF, 1},   {0x1100, 2},   {0x115F, 2},   {0x1160, 0},   {0x11FF, 0},
      {0x2500, 1},   {0x25BA, 1},   {0x263A, 1},   {0x2614, 2},   {0x2616, 1},   {0x2E7F, 1},
      {0x2E80, 2},   {0x3000, 2},   {0x3099, 0},   {0x309B, 2},   {0x4DC0, 1},   {0x4E00, 2},
      {0x9FFF, 2},   {0xAC00, 2},   {0xD7A3, 2},   {0xD7A4, 1},   {0xFE0F, 0},   {0xFF01, 2},
      {0xFF60, 2},   {0xFF61, 1},   {0xFFE6, 2},   {0xFFE7, 1},   {0x1F300, 2}, {0x1F321, 1},
      {0x1F600, 2},  {0x1F650, 1},  {0x20000, 2},  {0x2FFFD, 2},  {0x2FFFE, 1},  {0xE0100, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CellsOf(c.cp), c.cells) << std::hex << "U+" << static_cast<unsigned>(c.cp);
}

TEST(CharacterCells, LetterAndAccentMakeTheAccentedLetter) {
  EXPECT_EQ(Composed(U'e', 0x0301), char32_t{0x00E9});
  EXPECT_EQ(Composed(U'Y', 0x0301), char32_t{0x00DD});
  EXPECT_EQ(Composed(U'y', 0x0308), char32_t{0x00FF});
  EXPECT_EQ(Composed(U'N', 0x0303), char32_t{0x00D1});
  EXPECT_EQ(Composed(U'c', 0x0327), char32_t{0x00E7});
  EXPECT_EQ(Composed(U'q', 0x0301), char32_t{0});   // no such letter
  EXPECT_EQ(Composed(U'e', 0x030A), char32_t{0});   // no e with a ring
  EXPECT_EQ(Composed(0x00E9, 0x0301), char32_t{0});  // an accented letter takes no second
  EXPECT_EQ(Composed(U'e', 0x0304), char32_t{0});   // a macron: none in Latin-1
}

}  // namespace
