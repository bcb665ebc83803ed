// The console: colours, printing and wrapping, the text window's scroll and clear, tab.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/HeadlessBackend.h"
#include "platform/pc/VideoMemory.h"
#include "rt/Console.h"
#include "rt/ScreenMemory.h"

namespace {

using platform::Video;

// Every row marked in column 1 with a letter of its own, in attribute 0x07.
class ConsoleTest : public ::testing::Test {
 protected:
  // The window and colour outlast a test, so both are reset here and again in TearDown. The marks
  // go straight into video memory, so setting up the rows cannot itself wrap or scroll them.
  void SetUp() override {
    rt::ViewReset();
    rt::Color(7, 0);
    Video().Fill(platform::Cell{' ', 0x07});
    for (int row = 1; row <= 25; ++row) Video().PutChar(row, 1, Mark(row));
  }
  void TearDown() override {
    rt::ViewReset();
    rt::Color(7, 0);
  }
  // Row 1 gets 'a' and row 25 gets 'y'. No two rows share a letter, so a test can tell which row
  // has moved where.
  static std::uint8_t Mark(int row) { return static_cast<std::uint8_t>('a' + row - 1); }
  static std::string Text(int row, int col, int length) {
    std::string text;
    for (int c = col; c < col + length; ++c) text += static_cast<char>(rt::ScreenChar(row, c));
    return text;
  }
  static void ExpectAt(int row, int col) {
    EXPECT_EQ(rt::CursorRow(), row);
    EXPECT_EQ(rt::CursorCol(), col);
  }
};

TEST_F(ConsoleTest, ColourMakesTheAttribute) {
  struct Case {
    int fg, bg;
    int attr;
  };
  // The attribute is the background times 16 plus the low four bits of the foreground, and a
  // foreground of 16 or more also sets bit 0x80. For 20 on 2: 20 is 16 + 4, giving 0x80 + 0x20 +
  // 0x04 = 0xA4.
  for (const Case c : {Case{7, 0, 0x07}, Case{14, 1, 0x1E}, Case{0, 7, 0x70}, Case{20, 2, 0xA4}, Case{31, 7, 0xFF}}) {
    rt::Color(c.fg, c.bg);
    rt::Locate(2, 5);
    rt::Print("Z");
    EXPECT_EQ(rt::ScreenAttr(2, 5), c.attr) << c.fg << " on " << c.bg;
    EXPECT_EQ(rt::ScreenChar(2, 5), 'Z');
  }
  rt::Color(7, 3);
  rt::Color(12);  // keeps the background
  EXPECT_EQ(rt::CurrentAttr(), 0x3C);
}

TEST_F(ConsoleTest, PrintingPastColumn80GoesOnAtTheNextRow) {
  rt::Locate(3, 78);
  rt::Print("ABCDE");
  EXPECT_EQ(Text(3, 78, 3), "ABC");
  EXPECT_EQ(Text(4, 1, 2), "DE");
  ExpectAt(4, 3);

  // A line of exactly 80 characters, then its end: one row down, not two.
  rt::Locate(6, 1);
  // The 80th character fills column 80 but the move to the next row waits for another character.
  // The line end then uses up that one move, and row 7's mark shows that nothing was printed
  // there.
  rt::PrintLine(std::string(80, '='));
  ExpectAt(7, 1);
  EXPECT_EQ(rt::ScreenChar(7, 1), Mark(7));
}

// A text printed at once leaves the screen, the position and a pending wrap as printing it
// a character at a time does: from the window's last row, below the window, at column 80,
// with and without a wrap pending, for texts that end short of, at and past a row's end.
TEST_F(ConsoleTest, PrintingATextAtOnceIsPrintingItACharacterAtATime) {
  struct Start {
    int top, bottom, row, col;
    const char* before;  // printed first, to leave a wrap pending or not
  };
  const Start starts[] = {{1, 25, 1, 1, ""},   {1, 25, 3, 78, ""},  {1, 25, 5, 80, ""},  {1, 25, 5, 80, "w"},
                          {8, 10, 10, 75, ""}, {8, 10, 10, 80, "w"}, {8, 10, 20, 70, ""}, {1, 25, 25, 1, ""},
                          {1, 25, 25, 79, "ww"}};
  const int lengths[] = {0, 1, 2, 5, 6, 79, 80, 81, 160, 161, 250, 2001};
  struct Screen {
    std::vector<platform::Cell> cells;
    int row, col;
    bool operator==(const Screen&) const = default;
  };
  const auto shot = [] {
    Screen screen{{}, rt::CursorRow(), rt::CursorCol()};
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col) screen.cells.push_back(Video().At(row, col));
    return screen;
  };
  for (const Start& start : starts) {
    for (const int length : lengths) {
      SCOPED_TRACE(std::to_string(start.top) + "-" + std::to_string(start.bottom) + " at " + std::to_string(start.row) +
                   "," + std::to_string(start.col) + " after \"" + start.before + "\", " + std::to_string(length));
      std::string text;
      for (int i = 0; i < length; ++i) text += static_cast<char>('A' + (i * 7 + length) % 26);
      Screen results[2];
      for (const bool atOnce : {true, false}) {
        SetUp();
        rt::View(start.top, start.bottom);
        rt::Locate(start.row, start.col);
        rt::Color(14, 1);
        rt::Print(start.before);
        if (atOnce) {
          rt::Print(text);
        } else {
          for (const char ch : text) rt::Print(std::string_view(&ch, 1));
        }
        rt::Print("#");  // where a pending wrap takes the next character
        results[atOnce ? 0 : 1] = shot();
      }
      EXPECT_TRUE(results[0] == results[1]);
      EXPECT_EQ(results[0].row, results[1].row);
      EXPECT_EQ(results[0].col, results[1].col);
    }
  }
}

TEST_F(ConsoleTest, FillingTheWholeScreenDoesNotScroll) {
  rt::Locate(1, 1);
  // 2000 is 25 x 80, so the last character lands in row 25, column 80. Scrolling as soon as that
  // cell is filled would leave row 25 blank.
  rt::Print(std::string(2000, '\xB0'));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Text(row, 1, 80), std::string(80, '\xB0')) << "row " << row;
}

TEST_F(ConsoleTest, EndingALineOnTheWindowsLastRowScrollsOnlyTheWindow) {
  // Setting a window also moves the position to column 1 of its top row.
  rt::View(8, 10);
  ExpectAt(8, 1);
  rt::Locate(10, 1);
  rt::PrintLine("X");
  EXPECT_EQ(rt::ScreenChar(7, 1), Mark(7));
  // Within rows 8 to 10 everything moves up one: row 8's mark is lost, row 9's goes to row 8, and
  // the X printed over row 10's mark goes to row 9.
  EXPECT_EQ(rt::ScreenChar(8, 1), Mark(9));
  EXPECT_EQ(rt::ScreenChar(9, 1), 'X');
  EXPECT_EQ(Text(10, 1, 80), std::string(80, ' '));
  EXPECT_EQ(rt::ScreenChar(11, 1), Mark(11));
  ExpectAt(10, 1);

  // Wrapping on the last row scrolls it too.
  rt::Locate(10, 80);
  // Y still fits in column 80 of row 10. Only Z needs a new row, so the scroll comes between the
  // two and carries Y to row 9 and the earlier X to row 8.
  rt::Print("YZ");
  EXPECT_EQ(rt::ScreenChar(9, 80), 'Y');
  EXPECT_EQ(rt::ScreenChar(10, 1), 'Z');
  EXPECT_EQ(rt::ScreenChar(8, 1), 'X');
  EXPECT_EQ(rt::ScreenChar(11, 1), Mark(11));
}

TEST_F(ConsoleTest, ClearClearsOnlyTheWindowInTheCurrentColour) {
  rt::View(19, 25);
  rt::Color(7, 1);
  rt::Locate(22, 40);
  rt::Cls();
  ExpectAt(19, 1);
  EXPECT_EQ(rt::ScreenChar(18, 1), Mark(18));
  EXPECT_EQ(rt::ScreenAttr(18, 1), 0x07);
  for (int row = 19; row <= 25; ++row) {
    EXPECT_EQ(Text(row, 1, 80), std::string(80, ' ')) << "row " << row;
    // 7 on 1 is 0x17. Looking at column 80 shows that the colour reaches the end of the row, which
    // the blanks alone could not tell.
    EXPECT_EQ(rt::ScreenAttr(row, 80), 0x17);
  }
}

TEST_F(ConsoleTest, ResetMakesTheWholeScreenTheWindowAgain) {
  rt::View(8, 18);
  rt::ViewReset();
  ExpectAt(1, 1);
  EXPECT_EQ(rt::ViewTop(), 1);
  EXPECT_EQ(rt::ViewBottom(), 25);
  rt::Locate(25, 1);
  rt::PrintLine();
  EXPECT_EQ(rt::ScreenChar(1, 1), Mark(2));
  EXPECT_EQ(rt::ScreenChar(24, 1), Mark(25));
  rt::Cls();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(rt::ScreenChar(row, 1), ' ');
}

TEST_F(ConsoleTest, TabFillsWithBlanksOrStartsANewLine) {
  rt::Locate(4, 2);
  rt::Print("ab");
  // After "ab" the position is column 4, so six blanks fill columns 4 to 9 and the next character
  // would go in column 10.
  rt::Tab(10);
  ExpectAt(4, 10);
  EXPECT_EQ(Text(4, 2, 8), "ab      ");
  rt::Tab(10);  // already there: nothing
  ExpectAt(4, 10);
  // The new row is filled from column 1 up to the target, so the blanks in columns 1 to 4 also
  // overwrite row 5's mark.
  rt::Tab(5);  // past it: a new line first
  ExpectAt(5, 5);
  EXPECT_EQ(Text(5, 1, 4), "    ");
  rt::Locate(6, 80);
  rt::Print("!");
  rt::Tab(3);  // after column 80 the next character goes to the next row
  ExpectAt(7, 3);
}

TEST_F(ConsoleTest, BeepReachesTheBackEnd) {
  std::string error;
  auto record = platform::InstallHeadlessScript("", error);
  ASSERT_TRUE(record) << error;
  rt::Beep();
  rt::Beep();
  EXPECT_EQ(record->beeps, 2);
  platform::ShutdownBackend();
}

TEST_F(ConsoleTest, ScreenMemoryWritesLeaveThePositionAndColour) {
  rt::Locate(3, 3);
  rt::Color(14, 1);
  rt::PokeAttr(10, 10, 0x4F);
  rt::PokeChar(10, 10, 'Q');
  rt::PokeAttr(30, 10, 0x4F);  // off the screen: ignored
  EXPECT_EQ(rt::ScreenAttr(10, 10), 0x4F);
  EXPECT_EQ(rt::ScreenChar(10, 10), 'Q');
  // Reading a row off the screen gives a blank, just as writing there does nothing.
  EXPECT_EQ(rt::ScreenChar(30, 10), ' ');
  ExpectAt(3, 3);
  EXPECT_EQ(rt::CurrentAttr(), 0x1E);
}

}  // namespace
