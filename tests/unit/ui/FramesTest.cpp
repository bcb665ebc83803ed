/*
 * Checks the two drawing helpers by filling the screen with a known character and colour and
 * reading cells back. The frame helper writes characters in the current colour, while the shade
 * helper changes attributes and leaves the characters alone. Cells just outside each rectangle are
 * compared too, so drawing one row or column too far is caught.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "platform/pc/MouseDriver.h"
#include "rt/Console.h"
#include "ui/Frames.h"
#include "ui/Mouse.h"
#include "support/ScreenProbe.h"

namespace {

using uitest::Attr;
using uitest::Chars;

TEST(DrawDoubleFrame, DrawsCornersLinesAndBlanksTheInsideInTheCurrentColour) {
  uitest::ClearScreen('x', 0x07);
  rt::ViewReset();
  // Foreground 4 on background 2 gives the attribute 0x24 expected below.
  rt::Color(4, 2);
  // The order is top, bottom, left, right: rows 3 to 6 and columns 10 to 15, with four blanks
  // between the sides.
  ui::DrawDoubleFrame(3, 6, 10, 15);
  EXPECT_EQ(Chars(3, 10, 6), "\xC9\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(Chars(4, 10, 6), "\xBA    \xBA");
  EXPECT_EQ(Chars(5, 10, 6), "\xBA    \xBA");
  EXPECT_EQ(Chars(6, 10, 6), "\xC8\xCD\xCD\xCD\xCD\xBC");
  EXPECT_TRUE(uitest::AttrRun(4, 10, 6, 0x24));
  // Nothing outside the rectangle is touched.
  EXPECT_EQ(Chars(2, 9, 8), "xxxxxxxx");
  EXPECT_EQ(Chars(7, 9, 8), "xxxxxxxx");
  EXPECT_EQ(Chars(4, 9, 1), "x");
  EXPECT_EQ(Chars(4, 16, 1), "x");
  EXPECT_EQ(Attr(4, 16), 0x07);
}

TEST(DrawDoubleFrame, DegenerateFrames) {
  uitest::ClearScreen('x');
  rt::Color(7, 0);
  ui::DrawDoubleFrame(10, 11, 20, 24);  // bottom = top + 1: the two lines only
  EXPECT_EQ(Chars(10, 20, 5), "\xC9\xCD\xCD\xCD\xBB");
  EXPECT_EQ(Chars(11, 20, 5), "\xC8\xCD\xCD\xCD\xBC");
  EXPECT_EQ(Chars(12, 20, 5), "xxxxx");

  uitest::ClearScreen('x');
  ui::DrawDoubleFrame(3, 5, 40, 41);  // right = left + 1: corners and sides only
  EXPECT_EQ(Chars(3, 40, 3), "\xC9\xBBx");
  EXPECT_EQ(Chars(4, 40, 3), "\xBA\xBAx");
  EXPECT_EQ(Chars(5, 40, 3), "\xC8\xBCx");
}

TEST(ShadeRect, ChangesAttributesOnlyInsideTheRectangle) {
  uitest::ClearScreen('\xB0', 0x09);
  rt::Color(7, 0);
  rt::Locate(1, 1);
  // The order here is top, left, bottom, right, unlike that of DrawDoubleFrame.
  ui::ShadeRect(22, 6, 24, 77, 1);
  for (int row = 21; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const bool inside = row >= 22 && row <= 24 && col >= 6 && col <= 77;
      ASSERT_EQ(Attr(row, col), inside ? 0x01 : 0x09) << row << "," << col;
      ASSERT_EQ(platform::Video().At(row, col).ch, 0xB0) << row << "," << col;
    }
  }
  // It prints nothing: the position is where it was.
  EXPECT_EQ(rt::CursorRow(), 1);
  EXPECT_EQ(rt::CursorCol(), 1);
}

TEST(ShadeRect, ClipsAtTheScreenEdge) {
  uitest::ClearScreen('a', 0x07);
  // Rows 24 to 26 and columns 79 to 82 run past the 25 by 80 screen, so just four cells can be
  // shaded.
  ui::ShadeRect(24, 79, 26, 82, 1);
  EXPECT_EQ(Attr(24, 79), 0x01);
  EXPECT_EQ(Attr(25, 80), 0x01);
  EXPECT_EQ(Attr(23, 80), 0x07);
  EXPECT_EQ(Chars(25, 79, 2), "aa");
}

}  // namespace

namespace {

TEST(ShadeRect, LeavesThePointerShownOrHiddenAsItFoundIt) {
  // The script is empty because no key is read; the back end is there for its mouse.
  platform::InstallBackend(std::make_unique<uitest::ScriptedInput>(std::deque<uitest::Step>{}));
  ui::MouseReset(ui::MousePresent);
  ASSERT_NE(ui::MousePresent, 0);
  int row = 0, col = 0;
  ui::MouseShow();
  ui::ShadeRect(3, 3, 5, 9, 1);
  EXPECT_TRUE(platform::mouse::PointerShown(row, col));
  ui::MouseHide();
  ui::ShadeRect(3, 3, 5, 9, 1);
  EXPECT_FALSE(platform::mouse::PointerShown(row, col));
  ui::MouseShow();  // one show catches up with the one hide: shade kept the count even
  EXPECT_TRUE(platform::mouse::PointerShown(row, col));
  platform::ShutdownBackend();
  // MousePresent is global, so it goes back to 0 for the tests that follow.
  ui::MousePresent = 0;
}

}  // namespace
