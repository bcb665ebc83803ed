#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/pc/Cp437.h"
#include "platform/terminal/TerminalOutput.h"

using platform::BrightColours;
using platform::Cell;
using platform::ScreenImage;
using platform::TerminalPainter;

namespace {

// A painter that has already sent a blank screen in light grey on black.
struct PainterFixture : testing::Test {
  explicit PainterFixture(BrightColours bright = BrightColours::kAixterm) : painter(bright) {
    painter.Paint(image);
  }
  TerminalPainter painter;
  ScreenImage image;
};

TEST_F(PainterFixture, UnchangedScreenSendsNothing) { EXPECT_EQ(painter.Paint(image), ""); }

TEST_F(PainterFixture, OneCellChangeSendsOnlyThatCell) {
  image.At(10, 20).ch = 'X';
  EXPECT_EQ(painter.Paint(image), "\x1b[10;20HX");
}

TEST_F(PainterFixture, NeighbouringCellsShareOneMove) {
  image.At(5, 10).ch = 'A';
  image.At(5, 11).ch = 'B';
  image.At(6, 1).ch = 'C';
  EXPECT_EQ(painter.Paint(image), "\x1b[5;10HAB\x1b[6HC");
}

TEST_F(PainterFixture, ShortGapIsPrintedAgainRatherThanMovedOver) {
  image.At(5, 10).ch = 'A';
  image.At(5, 12).ch = 'B';
  EXPECT_EQ(painter.Paint(image), "\x1b[5;10HA B");
}

TEST_F(PainterFixture, ColourChangeSendsOnlyTheChangedParameter) {
  image.At(3, 5).attr = 0x01;  // blue on black: only the foreground changes
  EXPECT_EQ(painter.Paint(image), "\x1b[3;5H\x1b[34m ");
  image.At(3, 5).attr = 0x41;  // red background added; the cursor is just after the cell
  EXPECT_EQ(painter.Paint(image), "\x1b[D\x1b[41m ");
}

TEST_F(PainterFixture, BlinkIsSgr5AndOffAgainIs25) {
  image.At(1, 1) = Cell{'*', 0x87};
  image.At(1, 2) = Cell{'*', 0x07};
  EXPECT_EQ(painter.Paint(image), "\x1b[H\x1b[5m*\x1b[25m*");
}

TEST_F(PainterFixture, BrightForegroundIs90sOnSixteenColourTerminals) {
  image.At(2, 1) = Cell{'y', 0x0E};  // yellow
  image.At(2, 2) = Cell{'b', 0x06};  // brown
  EXPECT_EQ(painter.Paint(image), "\x1b[2H\x1b[93my\x1b[33mb");
}

struct EightColourFixture : PainterFixture {
  EightColourFixture() : PainterFixture(BrightColours::kBold) {}
};

TEST_F(EightColourFixture, BrightForegroundIsBoldOnEightColourTerminals) {
  image.At(2, 1) = Cell{'y', 0x0E};
  image.At(2, 2) = Cell{'b', 0x06};
  EXPECT_EQ(painter.Paint(image), "\x1b[2H\x1b[1;33my\x1b[22mb");
}

TEST(PcToAnsiColour, SwapsRedAndBlue) {
  const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // black blue green cyan red magenta brown white
  for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(platform::PcToAnsiColour(pc), expected[pc]) << pc;
}

TEST_F(PainterFixture, CursorShownWhereVideoPutsIt) {
  image.cursor.hidden = false;
  image.cursor.row = 12;
  image.cursor.col = 7;
  EXPECT_EQ(painter.Paint(image), "\x1b[12;7H\x1b[?25h");
  image.cursor.hidden = true;
  EXPECT_EQ(painter.Paint(image), "\x1b[?25l");
}

TEST_F(PainterFixture, CursorGoesBackAfterDrawing) {
  image.cursor.hidden = false;
  image.cursor.row = 12;
  image.cursor.col = 7;
  painter.Paint(image);
  image.At(12, 9).ch = 'Z';
  // Two blanks printed again are shorter than CSI 2 C.
  EXPECT_EQ(painter.Paint(image), "  Z\x1b[3D");
}

TEST(PainterCursorShape, FollowsThePcCursorWhereTheTerminalCan) {
  ScreenImage image;
  image.cursor.hidden = false;
  TerminalPainter plain(BrightColours::kAixterm);
  EXPECT_EQ(plain.Paint(image).find(" q"), std::string::npos);
  TerminalPainter shapes(BrightColours::kAixterm, true);
  EXPECT_NE(shapes.Paint(image).find("\x1b[3 q"), std::string::npos);  // lines 6-7: underline
  image.cursor.startLine = 0;
  EXPECT_EQ(shapes.Paint(image), "\x1b[1 q");  // lines 0-7: block
  EXPECT_EQ(shapes.Paint(image), "");
}

// The erase of a full repaint is in black, so that a window larger than 80 x 25 is black
// beyond the screen; the screen itself starts at the top left.
TEST_F(PainterFixture, InvalidateRepaintsEverythingOnBlack) {
  painter.Invalidate();
  const std::string out = painter.Paint(image);
  EXPECT_EQ(out.rfind("\x1b[0;40m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 25 * 80);
  TerminalPainter first(BrightColours::kBold);
  EXPECT_EQ(first.Paint(image).rfind("\x1b[0;40m\x1b[H\x1b[2J", 0), 0u);
}

// After the black erase the colours are set in full again: a white-on-blue first cell
// comes with its own background, not the erase's.
TEST_F(PainterFixture, FirstCellAfterTheEraseSetsAllItsColours) {
  image.At(1, 1) = Cell{'A', 0x1F};
  painter.Invalidate();
  const std::string out = painter.Paint(image);
  EXPECT_EQ(out.rfind("\x1b[0;40m\x1b[H\x1b[2J\x1b[0;97;44mA", 0), 0u);
}

TEST_F(PainterFixture, HighlightMoveSendsOnlyTheTwoRows) {
  for (int c = 20; c < 40; ++c) image.At(8, c).attr = 0x70;
  painter.Paint(image);
  for (int c = 20; c < 40; ++c) {
    image.At(8, c).attr = 0x07;
    image.At(9, c).attr = 0x70;
  }
  const std::string out = painter.Paint(image);
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 40);
  EXPECT_LT(out.size(), 70u);
}

// Control bytes 0-31 and 127 are shown by their glyphs; nothing but escape sequences
// is below blank in the output.
TEST(PainterGlyphs, ControlBytesAreSentAsTheirGlyphs) {
  TerminalPainter painter(BrightColours::kAixterm);
  ScreenImage image;
  for (int c = 0; c < 32; ++c) image.At(1, c + 1).ch = static_cast<std::uint8_t>(c);
  image.At(1, 33).ch = 127;
  const std::string out = painter.Paint(image);
  const std::string text = std::regex_replace(out, std::regex("\x1b\\[[0-9;?]*[A-Za-z]|\r"), "");
  for (unsigned char b : text) EXPECT_GE(b, 0x20) << "raw control byte " << int(b);
  std::string row1;
  for (int c = 0; c < 32; ++c) platform::AppendUtf8(row1, platform::Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  platform::AppendUtf8(row1, U'\u2302');
  EXPECT_EQ(text.rfind(row1, 0), 0u);
  EXPECT_NE(text.find("\u263A"), std::string::npos);  // 1
  EXPECT_NE(text.find("\u25BA\u25C4"), std::string::npos);  // 16 17
}

TEST(SizeNotice, FitsTheTerminalAndGivesItsSize) {
  const std::string wide = platform::SizeNotice(20, 60);
  EXPECT_NE(wide.find("80 x 25"), std::string::npos);
  EXPECT_NE(wide.find("60 x 20"), std::string::npos);
  const std::string narrow = platform::SizeNotice(3, 10);
  const std::string text = std::regex_replace(narrow, std::regex("\x1b\\[[0-9;?]*[A-Za-z]"), "\n");
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    EXPECT_LE(end - start, 10u) << text.substr(start, end - start);
    start = end + 1;
  }
  EXPECT_EQ(narrow.find("\x1b[4"), std::string::npos);  // nothing below row 3
}

TEST(PlainScreenText, NonBlankRowsTrimmedAsUtf8) {
  platform::VideoMemory video;
  video.Fill(Cell{' ', 0x07});
  const std::string message = "This module can only be used as ...";
  for (std::size_t i = 0; i < message.size(); ++i)
    video.PutChar(1, static_cast<int>(i) + 1, static_cast<std::uint8_t>(message[i]));
  video.PutChar(3, 2, 201);
  EXPECT_EQ(platform::PlainScreenText(video), message + "\n\n \u2554\n");
}

TEST(PlainScreenText, BlankScreenGivesNothing) {
  platform::VideoMemory video;
  EXPECT_EQ(platform::PlainScreenText(video), "");
}

}  // namespace

namespace {

// Where the terminal erases in its own background (no bce, GNU screen), the window beyond
// the 80 x 25 screen gets black blanks at a full repaint; elsewhere the erase is enough.
TEST(PainterOutsideArea, WithoutBackColourEraseTheRestOfTheWindowIsPaintedBlack) {
  const ScreenImage image;
  TerminalPainter screen(BrightColours::kAixterm);
  screen.SetOutsideArea(false, 27, 82);
  const std::string out = screen.Paint(image);
  std::string blanks = "\x1b[0;40m";
  for (int r = 1; r <= 25; ++r) blanks += "\x1b[" + std::to_string(r) + ";81H  ";
  blanks += "\x1b[26H" + std::string(82, ' ') + "\x1b[27H" + std::string(82, ' ');
  const std::size_t at = out.find(blanks);
  ASSERT_NE(at, std::string::npos) << out;
  // The screen itself follows, from its top left in its own colours.
  EXPECT_EQ(out.compare(at + blanks.size(), 10, "\x1b[H\x1b[0;37;"), 0) << out.substr(at + blanks.size(), 20);
  EXPECT_EQ(screen.Paint(image), "") << "an unchanged screen painted the outside area again";

  TerminalPainter bce(BrightColours::kAixterm);
  bce.SetOutsideArea(true, 27, 82);
  EXPECT_EQ(bce.Paint(image).find(";81H"), std::string::npos);
  TerminalPainter fits(BrightColours::kAixterm);
  fits.SetOutsideArea(false, 25, 80);
  EXPECT_EQ(fits.Paint(image).find("\x1b[0;40m\x1b[H\x1b[0;40m"), std::string::npos);
}

}  // namespace
