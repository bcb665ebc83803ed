// The interpreter's own messages go into video memory at the cursor, like DOS output.

#include <gtest/gtest.h>

#include "platform/pc/TeletypeOutput.h"
#include "platform/pc/VideoMemory.h"

namespace {

using platform::Video;

// Rows and columns count from 1, and colours are left out of the text.
std::string RowText(int row, int col, int length) {
  std::string text;
  for (int c = col; c < col + length; ++c) text += static_cast<char>(Video().At(row, c).ch);
  return text;
}

class TeletypeOutput : public ::testing::Test {
 protected:
  // An unusual attribute on every cell lets a test see that writing changes characters but keeps
  // colours.
  void SetUp() override { Video().Fill({' ', 0x1E}); }
};

TEST_F(TeletypeOutput, WritesAtTheCursorKeepingColoursAndEndsTheLine) {
  Video().cursor().row = 5;
  Video().cursor().col = 10;
  platform::TeletypeWriteLine("Bad command or file name");
  EXPECT_EQ(RowText(5, 10, 24), "Bad command or file name");
  EXPECT_EQ(Video().At(5, 10).attr, 0x1E);
  EXPECT_EQ(Video().cursor().row, 6);
  EXPECT_EQ(Video().cursor().col, 1);
}

TEST_F(TeletypeOutput, ScrollsTheScreenAtTheBottomRow) {
  // The marker starts in row 2 so that one scroll brings it to row 1; the text written in row 25
  // likewise ends in row 24, and the cursor stays on the blank bottom row.
  Video().PutChar(2, 1, 'X');
  Video().cursor().row = 25;
  Video().cursor().col = 1;
  platform::TeletypeWriteLine("last");
  EXPECT_EQ(RowText(1, 1, 1), "X");
  EXPECT_EQ(RowText(24, 1, 4), "last");
  EXPECT_EQ(RowText(25, 1, 4), "    ");
  EXPECT_EQ(Video().cursor().row, 25);
}

TEST_F(TeletypeOutput, WrapsALongLineOntoTheNextRow) {
  Video().cursor().row = 3;
  // Columns 78 to 80 take "abc", "de" continues in row 4, and the line end then moves the cursor
  // to row 5.
  Video().cursor().col = 78;
  platform::TeletypeWriteLine("abcde");
  EXPECT_EQ(RowText(3, 78, 3), "abc");
  EXPECT_EQ(RowText(4, 1, 2), "de");
  EXPECT_EQ(Video().cursor().row, 5);
}

}  // namespace
