// A host program's output read as a terminal shows it: each case starts from a screen,
// feeds bytes, and gives the rows and the cursor a VT100/xterm terminal of that size shows
// (worked out by hand from the terminal's rules: wrapping at the last column only when the
// next character comes, a line feed on the last row scrolling, the alternate screen given
// back whole).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/interp/ChildScreen.h"
#include "platform/pc/VideoMemory.h"
#include "platform/terminal/TerminalOutput.h"

namespace {

using platform::ChildScreen;
using platform::VideoMemory;

std::string RowText(const VideoMemory& video, int row) {
  std::string text;
  for (int col = 1; col <= platform::kScreenCols; ++col) text += static_cast<char>(video.At(row, col).ch);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

struct Case {
  const char* title;
  std::vector<std::string> before;  // rows from the top
  int cursorRow, cursorCol;         // where the program starts
  int rows, cols;                   // the window
  std::string bytes;
  std::vector<std::string> after;   // rows from the top; the rest as before
  int endRow, endCol;
};

// Video memory as the case starts it, the bytes fed to a window of the case's size, and
// each of video memory's rows and its cursor checked against the case.
void CheckCase(const Case& c) {
  SCOPED_TRACE(c.title);
  VideoMemory video;
  for (std::size_t r = 0; r < c.before.size(); ++r)
    for (std::size_t i = 0; i < c.before[r].size(); ++i)
      video.PutChar(static_cast<int>(r) + 1, static_cast<int>(i) + 1, static_cast<std::uint8_t>(c.before[r][i]));
  video.cursor().row = c.cursorRow;
  video.cursor().col = c.cursorCol;
  ChildScreen screen(video, c.rows, c.cols);
  screen.Feed(c.bytes);
  screen.Show(video);
  std::vector<std::string> expected = c.after;
  for (std::size_t r = expected.size(); r < c.before.size(); ++r) expected.push_back(c.before[r]);
  expected.resize(platform::kScreenRows);
  for (int row = 1; row <= platform::kScreenRows; ++row)
    EXPECT_EQ(RowText(video, row), expected[static_cast<std::size_t>(row) - 1]) << "row " << row;
  EXPECT_EQ(video.cursor().row, c.endRow);
  EXPECT_EQ(video.cursor().col, c.endCol);
}

TEST(ChildScreen, OutputLandsWhereATerminalShowsIt) {
  const std::string eighty(80, 'x');
  const Case cases[] = {
      {"lines", {}, 1, 1, 25, 80, "abc\r\nde", {"abc", "de"}, 2, 3},
      {"after the text already there", {"C:\\>HELLO"}, 2, 1, 25, 80, "hi\r\n", {"C:\\>HELLO", "hi"}, 3, 1},
      {"a bare line feed keeps the column", {}, 1, 1, 25, 80, "ab\ncd", {"ab", "  cd"}, 2, 5},
      {"wraps when the next character comes", {}, 1, 1, 25, 80, eighty + "y", {eighty, "y"}, 2, 2},
      {"a full row then a line end is one line", {}, 1, 1, 25, 80, eighty + "\r\nz", {eighty, "z"}, 2, 2},
      {"a line feed on the last row scrolls", {"TOP", "SECOND"}, 25, 1, 25, 80, "a\r\nb",
       {"SECOND", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "a", "b"},
       25, 2},
      {"tab, backspace, carriage return", {}, 1, 1, 25, 80, "a\tb\r\nxy\bz\r\nlong\rLO", {"a       b", "xz", "LOng"}, 3,
       3},
      {"cursor position and erasures", {"abcdef", "ghijkl", "mnopqr"}, 1, 1, 25, 80,
       "\x1b[1;3H\x1b[K\x1b[3;2HX\x1b[2;4H\x1b[1K", {"ab", "    kl", "mXopqr"}, 2, 4},
      {"erase the display and home", {"abc", "def"}, 2, 2, 25, 80, "\x1b[2J\x1b[HTOP", {"TOP", ""}, 1, 4},
      {"erasing the saved lines or an erasure of no kind leaves the screen", {"abc", "def"}, 2, 2, 25, 80,
       "\x1b[3J\x1b[5Jx", {"abc", "dxf"}, 2, 3},
      {"relative moves", {}, 5, 5, 25, 80, "\x1b[2AU\x1b[3BD\x1b[10DL\x1b[GH", {"", "", "    U", "", "", "H    D"}, 6, 2},
      {"strings and modes leave no mark", {"keep"}, 2, 1, 25, 80,
       "\x1b]0;a title\a\x1b]2;other\x1b\\\x1b[?25l\x1b[?1h\x1b=\x1b(Bok", {"keep", "ok"}, 2, 3},
      {"the alternate screen is given back", {"KEEP", "THIS"}, 3, 1, 25, 80,
       "\x1b[?1049h\x1b[H\x1b[2JFULL SCREEN\x1b[10;10Hmore\x1b[?1049l", {"KEEP", "THIS", ""}, 3, 1},
      {"insert and delete characters and lines", {"abcdef", "one", "two"}, 1, 1, 25, 80,
       "\x1b[1;2H\x1b[2P\x1b[1;1H\x1b[@\x1b[2;1H\x1b[M", {" adef", "two", ""}, 2, 1},
      {"a scroll region scrolls alone", {"head", "r2", "r3", "foot"}, 1, 1, 25, 80, "\x1b[2;3r\x1b[3;1H\nnew",
       {"head", "r3", "new", "foot"}, 3, 4},
      {"a wider window: the first 80 columns show, no wrap at 80", {}, 1, 1, 30, 100,
       std::string(90, 'w') + "\r\nnext", {std::string(80, 'w'), "next"}, 2, 5},
  };
  for (const Case& c : cases) CheckCase(c);
}

// A window taller than video memory: what shows afterwards is the 25 rows that end at the
// cursor's (those the program wrote last, as on a screen of 25 rows that scrolled), or the
// top 25 while the cursor is among them.
TEST(ChildScreen, ATallerWindowShowsTheTwentyFiveRowsEndingAtTheCursor) {
  std::string lines35, lines50;
  for (int n = 1; n <= 35; ++n) lines35 += "L" + std::to_string(n) + "\r\n";
  for (int n = 1; n <= 50; ++n) lines50 += "L" + std::to_string(n) + "\r\n";
  // From row 5 of a 40-row window, L1 to L35 on rows 5 to 39, the cursor on row 40: rows
  // 16 to 40 show, L12 first.
  std::vector<std::string> from12;
  for (int n = 12; n <= 35; ++n) from12.push_back("L" + std::to_string(n));
  // Fifty lines from the top scroll the window: rows 1 to 39 hold L12 to L50; rows 16 to 40
  // show, L27 first.
  std::vector<std::string> from27;
  for (int n = 27; n <= 50; ++n) from27.push_back("L" + std::to_string(n));
  // A program that ends with the cursor on row 30 of the window after drawing to row 40:
  // rows 6 to 30 show.
  std::string drawn;
  for (int row = 1; row <= 40; ++row) drawn += "\x1b[" + std::to_string(row) + ";1HR" + std::to_string(row);
  drawn += "\x1b[30;4H";
  std::vector<std::string> from6;
  for (int row = 6; row <= 30; ++row) from6.push_back("R" + std::to_string(row));
  const Case cases[] = {
      {"lines below row 25", {"A", "B", "C", "D"}, 5, 1, 40, 80, lines35, from12, 25, 1},
      {"lines that scroll the window", {"A"}, 1, 1, 40, 80, lines50, from27, 25, 1},
      {"the cursor left above the last row drawn", {}, 1, 1, 40, 80, drawn, from6, 25, 4},
      {"the cursor on row 25", {"A"}, 2, 1, 40, 80, lines35.substr(0, lines35.find("L24")),
       {"A", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11", "L12", "L13", "L14", "L15", "L16",
        "L17", "L18", "L19", "L20", "L21", "L22", "L23", ""},
       25, 1},
  };
  for (const Case& c : cases) CheckCase(c);
}

// Wide characters (CJK, most emoji) take two cells, as the terminal shows them: the
// replacement in the first (code page 437 has no such character), a blank in the second;
// one that does not fit in the last column goes whole to the next row, the last column as
// it was. Writing over either half of one leaves the other half blank. A combining mark
// goes with the cell left of the cursor, or the cursor's own in the last column (an
// accented letter code page 437 has, else the letter alone). The terminal's ambiguous-width characters (box drawing, the PC's symbols) take
// one cell.
TEST(ChildScreen, WideCharactersTakeTwoCells) {
  const std::string o80(80, 'o'), x78(78, 'x'), x79(79, 'x');
  const std::string zhong = "\xe4\xb8\xad";  // U+4E2D
  const Case cases[] = {
      {"CJK", {}, 1, 1, 25, 80, "a" + zhong + "b", {"a? b"}, 1, 5},
      {"an emoji, a fullwidth letter, a Hangul syllable", {}, 1, 1, 25, 80,
       "\xf0\x9f\x98\x80|\xef\xbc\xa1|\xea\xb0\x80|", {"? |? |? |"}, 1, 10},
      {"in the last two columns: fits, the next character wraps", {}, 1, 1, 25, 80, x78 + zhong + "Z",
       {x78 + "?", "Z"}, 2, 2},
      {"in the last column: wraps whole, the last column kept", {o80}, 1, 1, 25, 80, x79 + zhong + "Z",
       {x79 + "o", "? Z"}, 2, 4},
      {"written over its second half", {}, 1, 1, 25, 80, "ab" + zhong + "cd\r\x1b[4Gq", {"ab qcd"}, 1, 5},
      {"written over its first half", {}, 1, 1, 25, 80, "ab" + zhong + "cd\r\x1b[3Gq", {"abq cd"}, 1, 4},
      {"a wide one over halves of two", {}, 1, 1, 25, 80, zhong + zhong + "\r\x1b[2G" + zhong, {" ?"}, 1, 4},
      {"combining marks", {}, 1, 1, 25, 80, "e\xcc\x81x A\xcc\x88 q\xcc\x81 n\xcc\x83\xcc\x81",
       {"\x82x \x8e q \xa4"}, 1, 9},
      {"a mark joins the cell left of the cursor, none at a row's start", {"ab"}, 1, 1, 25, 80,
       "e\r\n\xcc\x81z\x1b[1;2H\xcc\x81", {"\x82" "b", "z"}, 1, 2},
      {"a mark after the last column's letter", {}, 1, 1, 25, 80, x79 + "e\xcc\x80Z", {x79 + "\x8a", "Z"}, 2, 2},
      {"ambiguous-width characters take one cell", {}, 1, 1, 25, 80,
       "\xe2\x94\x80\xe2\x94\x82\xe2\x96\xba\xe2\x98\xba\xc2\xb1|", {"\xc4\xb3\x10\x01\xf1|"}, 1, 7},
      {"a wide character in a window of one column", {}, 1, 1, 25, 1, zhong, {"?"}, 1, 1},
  };
  for (const Case& c : cases) CheckCase(c);
}

// Writing over, erasing, deleting or inserting inside a wide character blanks both its
// cells, as xterm does (its screen printed through its media copy after the same bytes);
// cells around keep what they held. Pushed half past the row's end by an insertion, the
// cut character is blanked too (xterm keeps its first half drawn in the last column).
TEST(ChildScreen, AWideCharacterPartlyWrittenOverErasedOrMovedLeavesBlanks) {
  const std::string x77(77, 'x'), x78(78, 'x'), x73(73, 'x'), x74(74, 'x');
  const std::string zhong = "\xe4\xb8\xad";  // U+4E2D
  const std::string abzcd = "ab" + zhong + "cd\r";  // a wide character in columns 3 and 4
  const std::vector<std::string> below = {"", "row two"};
  const Case cases[] = {
      {"erase to the row's end from its second half", below, 1, 1, 25, 80, abzcd + "\x1b[4G\x1b[K",
       {"ab", "row two"}, 1, 4},
      {"erase from the row's start to its first half", below, 1, 1, 25, 80, abzcd + "\x1b[3G\x1b[1K",
       {"    cd", "row two"}, 1, 3},
      {"erase its second half", below, 1, 1, 25, 80, abzcd + "\x1b[4G\x1b[X", {"ab  cd", "row two"}, 1, 4},
      {"erase its first half", below, 1, 1, 25, 80, abzcd + "\x1b[3G\x1b[X", {"ab  cd", "row two"}, 1, 3},
      {"erase two cells over halves of two", below, 1, 1, 25, 80, zhong + zhong + zhong + "\r\x1b[2G\x1b[2X",
       {"    ?", "row two"}, 1, 2},
      {"erase the display below from its second half", {"", "", "row three"}, 2, 1, 25, 80,
       abzcd + "\x1b[4G\x1b[J", {"", "ab", ""}, 2, 4},
      {"erase the display above to its first half", {"row one"}, 2, 1, 25, 80, abzcd + "\x1b[3G\x1b[1J",
       {"", "    cd"}, 2, 3},
      {"delete its second half", below, 1, 1, 25, 80, abzcd + "\x1b[4G\x1b[P", {"ab cd", "row two"}, 1, 4},
      {"delete its first half", below, 1, 1, 25, 80, abzcd + "\x1b[3G\x1b[P", {"ab cd", "row two"}, 1, 3},
      {"delete before it: it moves whole", below, 1, 1, 25, 80, abzcd + "\x1b[2G\x1b[P", {"a? cd", "row two"}, 1, 2},
      {"delete up to its first half", below, 1, 1, 25, 80, abzcd + "\x1b[2G\x1b[2P", {"a cd", "row two"}, 1, 2},
      {"insert at its second half", below, 1, 1, 25, 80, abzcd + "\x1b[4G\x1b[@", {"ab   cd", "row two"}, 1, 4},
      {"insert at its first half: it moves whole", below, 1, 1, 25, 80, abzcd + "\x1b[3G\x1b[@",
       {"ab ? cd", "row two"}, 1, 3},
      {"insert: pushed whole into the last two columns", below, 1, 1, 25, 80, x77 + zhong + "y\r\x1b[5G\x1b[@",
       {"xxxx " + x73 + "?", "row two"}, 1, 5},
      {"insert: pushed half past the row's end", below, 1, 1, 25, 80, x78 + zhong + "\r\x1b[5G\x1b[@",
       {"xxxx " + x74, "row two"}, 1, 5},
  };
  for (const Case& c : cases) CheckCase(c);
}

// The blanks a wide character broken apart leaves take the colours in use, not its own:
// written over (green on black), erased and deleted (green on blue), as xterm shows them;
// the wide character beside keeps its colours in both cells.
TEST(ChildScreen, TheBlanksOfABrokenWideCharacterTakeTheColoursInUse) {
  struct ColourCase {
    const char* title;
    std::string bytes;
    std::uint8_t chars[4], attrs[4];
  };
  const std::string twoRed = "\x1b[31m\xe4\xb8\xad\xe4\xb8\xad";
  const ColourCase cases[] = {
      {"written over", twoRed + "\x1b[32m\x1b[1;2Hq", {' ', 'q', '?', ' '}, {0x02, 0x02, 0x04, 0x04}},
      {"erased", twoRed + "\x1b[32;44m\x1b[1;2H\x1b[X", {' ', ' ', '?', ' '}, {0x12, 0x12, 0x04, 0x04}},
      {"deleted", twoRed + "\x1b[32;44m\x1b[1;2H\x1b[P", {' ', '?', ' ', ' '}, {0x12, 0x04, 0x04, 0x07}},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.title);
    VideoMemory video;
    ChildScreen screen(video, 25, 80);
    screen.Feed(c.bytes);
    screen.Show(video);
    for (int col = 1; col <= 4; ++col) {
      EXPECT_EQ(video.At(1, col).ch, c.chars[col - 1]) << "column " << col;
      EXPECT_EQ(video.At(1, col).attr, c.attrs[col - 1]) << "column " << col;
    }
  }
}

// With auto-wrap off (CSI ?7 l) the last column is written over and nothing goes to the
// next row; a wide character with no room is dropped. The last column written still
// counts: once auto-wrap is on again, or after a reset, the next character wraps. Each
// answer is xterm's after the same bytes.
TEST(ChildScreen, AutoWrapOffWritesOverTheLastColumn) {
  const std::string x78(78, 'x'), x79(79, 'x'), x80(80, 'x');
  const std::string zhong = "\xe4\xb8\xad";
  const std::string off = "\x1b[?7l", on = "\x1b[?7h";
  const std::vector<std::string> below = {"", "row two"};
  const Case cases[] = {
      {"the last column written over", below, 1, 1, 25, 80, off + x79 + "ABC", {x79 + "C", "row two"}, 1, 80},
      {"auto-wrap on again: the next character wraps", below, 1, 1, 25, 80, off + x79 + "AB" + on + "CD",
       {x79 + "B", "CDw two"}, 2, 3},
      {"turned off with a wrap pending", below, 1, 1, 25, 80, x80 + off + "Y", {x79 + "Y", "row two"}, 1, 80},
      {"turned on with the last column written", below, 1, 1, 25, 80, off + x80 + on + "Y", {x80, "Yow two"}, 2, 2},
      {"a wide character with no room is dropped", below, 1, 1, 25, 80, off + x79 + zhong + "Q",
       {x79 + "Q", "row two"}, 1, 80},
      {"written over a wide character's second half", below, 1, 1, 25, 80, off + x78 + zhong + "Q",
       {x78 + " Q", "row two"}, 1, 80},
      {"a second wide character after one in the last two columns", below, 1, 1, 25, 80,
       off + x78 + zhong + zhong, {x78 + "?", "row two"}, 1, 80},
      {"a reset turns it on", below, 1, 1, 25, 80, off + "\x1b" "c" + x80 + "Y", {x80, "Y"}, 2, 2},
      {"line ends still move on", below, 1, 1, 25, 80, off + x80 + "Z\r\nnext", {x79 + "Z", "nexttwo"}, 2, 5},
  };
  for (const Case& c : cases) CheckCase(c);
}

TEST(ChildScreen, ColoursBecomeThePcsAttributes) {
  VideoMemory video;
  video.Fill({' ', 0x1E});
  ChildScreen screen(video, 25, 80);
  // Bright red, the default, bright white on blue, reversed, 256-colour green (2), 91
  // (bright red), a background erased in the colour set.
  screen.Feed("\x1b[1;31mR\x1b[0mW\x1b[44;97mB\x1b[0;7mV\x1b[0;38;5;2mG\x1b[91mr\x1b[0;42m\x1b[K");
  screen.Show(video);
  const std::uint8_t expected[] = {0x0C, 0x07, 0x1F, 0x70, 0x02, 0x0C, 0x27};
  for (int col = 1; col <= 7; ++col) EXPECT_EQ(video.At(1, col).attr, expected[col - 1]) << "column " << col;
  EXPECT_EQ(video.At(1, 80).attr, 0x27);  // the erasure reaches the row's end
  EXPECT_EQ(video.At(2, 1).attr, 0x1E);   // and no further
}

TEST(ChildScreen, TextIsTakenInUtf8AsCodePage437) {
  VideoMemory video;
  ChildScreen screen(video, 25, 80);
  // é ─ █, an emoji (two cells), a stray byte
  screen.Feed("\xc3\xa9\xe2\x94\x80\xe2\x96\x88\xf0\x9f\x98\x80\xffz");
  screen.Show(video);
  const std::uint8_t expected[] = {130, 196, 219, '?', ' ', '?', 'z'};
  for (int col = 1; col <= 7; ++col) EXPECT_EQ(video.At(1, col).ch, expected[col - 1]) << "column " << col;
}

// A window made smaller keeps the cursor's row, moving the rows above it up; one made
// larger keeps everything at the top left. The program goes on at its cursor.
TEST(ChildScreen, AResizedWindowKeepsTheCursorsRow) {
  VideoMemory video;
  ChildScreen screen(video, 25, 80);
  std::string lines;
  for (int n = 1; n <= 20; ++n) lines += "line" + std::to_string(n) + "\r\n";
  screen.Feed(lines);      // the cursor on row 21
  screen.Resize(10, 40);   // rows 12-21 stay, as rows 1-10
  screen.Feed("A");
  screen.Resize(25, 80);
  screen.Feed("\r\nB");
  screen.Show(video);
  for (int row = 1; row <= 9; ++row) EXPECT_EQ(RowText(video, row), "line" + std::to_string(row + 11)) << row;
  EXPECT_EQ(RowText(video, 10), "A");
  EXPECT_EQ(RowText(video, 11), "B");
  EXPECT_EQ(RowText(video, 12), "");
  EXPECT_EQ(video.cursor().row, 11);
  EXPECT_EQ(video.cursor().col, 2);
}

// The DEC line-drawing set, in G0 (ESC ( 0) or in G1 shifted in (ESC ) 0, SO), and back to
// ASCII (ESC ( B, SI).
TEST(ChildScreen, TheLineDrawingSetDrawsLines) {
  VideoMemory video;
  ChildScreen screen(video, 25, 80);
  screen.Feed("\x1b(0lqkxa\x1b(Bq \x1b)0\x0emj\x0fm");
  screen.Show(video);
  const std::uint8_t expected[] = {218, 196, 191, 179, 177, 'q', ' ', 192, 217, 'm'};
  for (int col = 1; col <= 10; ++col) EXPECT_EQ(video.At(1, col).ch, expected[col - 1]) << "column " << col;
}

// What the module's own painter sends for a screen, read back, is that screen: every one of
// the 256 characters (their glyphs one cell each, none of them wide; 0 is sent as the blank
// it shows), the colours but for blink, the cursor; and so again after a few cells changed.
TEST(ChildScreen, ThePaintersBytesReadBackAsTheScreenPainted) {
  platform::ScreenImage image;
  for (int row = 1; row <= platform::kScreenRows; ++row)
    for (int col = 1; col <= platform::kScreenCols; ++col)
      image.At(row, col) = {static_cast<std::uint8_t>((row - 1) * platform::kScreenCols + col - 1),
                            static_cast<std::uint8_t>(((row * 7 + col * 3) & 0x7F) | 0x01)};
  image.cursor.row = 12;
  image.cursor.col = 34;
  image.cursor.hidden = false;
  for (const platform::BrightColours bright : {platform::BrightColours::kAixterm, platform::BrightColours::kBold}) {
    SCOPED_TRACE(bright == platform::BrightColours::kAixterm ? "aixterm colours" : "bold for bright");
    platform::TerminalPainter painter(bright);
    VideoMemory video;
    ChildScreen screen(video, platform::kScreenRows, platform::kScreenCols);
    platform::ScreenImage shown = image;
    for (int round = 0; round < 2; ++round) {
      if (round == 1) {
        shown.At(1, 1) = {'A', 0x1E};
        shown.At(25, 80) = {0xDB, 0x4F};
        shown.At(13, 40) = {0x00, 0x07};
        shown.cursor.row = 25;
        shown.cursor.col = 1;
      }
      screen.Feed(painter.Paint(shown));
      screen.Show(video);
      int wrong = 0;
      for (int row = 1; row <= platform::kScreenRows; ++row)
        for (int col = 1; col <= platform::kScreenCols; ++col) {
          platform::Cell expected = shown.At(row, col);
          if (expected.ch == 0) expected.ch = ' ';
          if (video.At(row, col) != expected && ++wrong <= 5)
            ADD_FAILURE() << "round " << round << ", row " << row << ", column " << col << ": "
                          << int{video.At(row, col).ch} << "/" << int{video.At(row, col).attr} << " for "
                          << int{expected.ch} << "/" << int{expected.attr};
        }
      EXPECT_EQ(wrong, 0) << "round " << round;
      EXPECT_EQ(video.cursor().row, shown.cursor.row);
      EXPECT_EQ(video.cursor().col, shown.cursor.col);
    }
  }
}

TEST(ChildScreen, NothingWrittenLeavesTheScreenAsItWas) {
  VideoMemory video;
  video.PutChar(3, 3, 'Q');
  video.cursor().row = 10;
  video.cursor().col = 7;
  const std::uint64_t generation = video.generation();
  ChildScreen screen(video, 25, 80);
  screen.Feed("");
  screen.Show(video);
  EXPECT_EQ(video.generation(), generation);
  EXPECT_EQ(video.cursor().row, 10);
  EXPECT_EQ(video.cursor().col, 7);
}

}  // namespace
