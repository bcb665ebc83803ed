// The in-place field editor: keys in, text, length and exit code out, and the screen cells.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/FieldEditor.h"
#include "platform/pc/KeyboardBuffer.h"
#include "platform/pc/VideoMemory.h"

namespace {

using platform::PcKey;

// A plain key carries its character and no scan code. The cast keeps characters above 127 from
// turning negative.
PcKey Ch(char c) { return PcKey{static_cast<std::uint8_t>(c), 0}; }
// An extended key has character 0 and is known by its scan code. When it ends an edit, the exit
// code is that scan code negated: Up, scan code 72, gives -72.
PcKey Ext(std::uint8_t scan) { return PcKey{0, scan}; }
const PcKey kEnter{13, 28};
const PcKey kBackspace{8, 14};
const PcKey kEsc{27, 1};
const PcKey kTab{9, 15};
namespace scan = platform::scan;

// The two attributes differ from each other and from the 0x70 background, so a cell shows whether
// it was left as edited, finished or never touched.
constexpr std::uint8_t kEdit = 0x1F;
constexpr std::uint8_t kExit = 0x07;
// The field starts away from the screen's edge so that the cell to its left can be checked too.
constexpr int kRow = 5, kColumn = 10;

enum class Mode { kInsert, kOverwrite };

// No edit can give a length of -99, so finding it afterwards means the editor never wrote the
// length.
struct Outcome {
  std::string text;
  int length = -99;
  int exitCode = 0;
};

// Keys are queued before the editor is called, and nothing adds more while it runs. Each key list
// must therefore hold a key that ends the edit.
class FieldEditorTest : public ::testing::Test {
 protected:
  // A key left over from elsewhere would be taken as input, so the buffer starts empty. The dots
  // make stray writes outside the field visible.
  void SetUp() override {
    platform::keyboard::Clear();
    platform::Video().Fill(platform::Cell{'.', 0x70});
  }
  void TearDown() override { platform::keyboard::Clear(); }

  // Sets the cursor shape that decides the starting mode.
  static void StartIn(Mode mode) {
    platform::Cursor& cursor = platform::Video().cursor();
    cursor.startLine = mode == Mode::kInsert ? 3 : 6;
    cursor.endLine = 7;
    cursor.hidden = true;
  }

  // The exit code goes in as well as out: 0 starts a fresh edit, and the resume values take up the
  // previous one. The text is a copy that the editor changes in place.
  static Outcome Edit(std::string text, const std::vector<PcKey>& keys, int exitCode = 0, int numbersOnly = 0,
                      int capitals = 0, int column = kColumn) {
    for (const PcKey& key : keys) platform::keyboard::Push(key);
    Outcome outcome;
    outcome.exitCode = exitCode;
    dos::FieldEditor(text, outcome.length, outcome.exitCode, numbersOnly, capitals, kExit, kEdit, kRow, column);
    outcome.text = text;
    return outcome;
  }

  // Reads the characters back from video memory, so the screen is checked separately from the
  // returned text.
  static std::string Shown(int width) {
    std::string text;
    for (int i = 0; i < width; ++i) text += static_cast<char>(platform::Video().At(kRow, kColumn + i).ch);
    return text;
  }
};

struct KeyCase {
  const char* name;
  Mode mode;
  std::string text;
  std::vector<PcKey> keys;
  std::string expectedText;
  int expectedLength;
  int expectedExit;
};

TEST_F(FieldEditorTest, KeySequences) {
  // The text's size, trailing blanks included, is the field's width; the expected length runs to
  // the last non-blank. A character put into the last cell ends the edit by itself, with that
  // character as exit code. In the Alt-R case, X and Y make "XYABC" with the cursor on the third
  // cell; undo brings back "ABC  " but leaves the cursor there, so Z gives "ABZC ".
  const std::vector<KeyCase> cases = {
      {"unchanged blank field", Mode::kInsert, "        ", {kEnter}, "        ", 0, 13},
      {"End then type appends", Mode::kInsert, "ABC     ", {Ext(scan::kEnd), Ch('D'), kEnter}, "ABCD    ", 4, 13},
      {"overwrite replaces", Mode::kOverwrite, "HELLO   ", {Ch('J'), kEnter}, "JELLO   ", 5, 13},
      {"insert shifts right", Mode::kInsert, "HELLO   ", {Ch('J'), kEnter}, "JHELLO  ", 6, 13},
      {"insert on a full field loses the last", Mode::kInsert, "ABCDEFGH", {Ch('X'), kEnter}, "XABCDEFG", 8, 13},
      {"typing into the last cell ends", Mode::kOverwrite, "ABCD", {Ext(scan::kEnd), Ch('z')}, "ABCz", 4, 'z'},
      {"typing on to the last cell ends", Mode::kInsert, "    ", {Ch('w'), Ch('x'), Ch('y'), Ch('z')}, "wxyz", 4, 'z'},
      {"Backspace on the first cell ends", Mode::kInsert, "ABC ", {kBackspace}, "ABC ", 3, 8},
      {"Backspace deletes left", Mode::kInsert, "ABCD    ", {Ext(scan::kEnd), kBackspace, kEnter}, "ABC     ", 3, 13},
      {"Backspace in the middle closes up", Mode::kInsert, "ABCD", {Ext(scan::kRight), Ext(scan::kRight), kBackspace, kEnter}, "ACD ", 3, 13},
      {"Del at Home", Mode::kInsert, "ABCD", {Ext(scan::kHome), Ext(scan::kDel), kEnter}, "BCD ", 3, 13},
      {"Del on the last cell blanks it", Mode::kOverwrite, "ABCD", {Ext(scan::kEnd), Ext(scan::kDel), kEnter}, "ABC ", 3, 13},
      {"Left on the first cell ends", Mode::kInsert, "AB  ", {Ext(scan::kLeft)}, "AB  ", 2, -75},
      {"Left then type", Mode::kOverwrite, "ABCD", {Ext(scan::kRight), Ext(scan::kRight), Ext(scan::kLeft), Ch('x'), kEnter}, "AxCD", 4, 13},
      {"Right on the last cell ends", Mode::kInsert, "AB", {Ext(scan::kRight), Ext(scan::kRight)}, "AB", 2, -77},
      {"End on a full field stays on the last cell", Mode::kOverwrite, "ABCD", {Ext(scan::kEnd), Ch('Q')}, "ABCQ", 4, 'Q'},
      {"End on a blank field is the first cell", Mode::kOverwrite, "    ", {Ext(scan::kEnd), Ch('Q'), kEnter}, "Q   ", 1, 13},
      {"Home returns to the start", Mode::kOverwrite, "ABCD", {Ext(scan::kEnd), Ext(scan::kHome), Ch('x'), kEnter}, "xBCD", 4, 13},
      {"Ins toggles insert to overwrite", Mode::kInsert, "ABC ", {Ext(scan::kIns), Ch('Z'), kEnter}, "ZBC ", 3, 13},
      {"Ins toggles overwrite to insert", Mode::kOverwrite, "ABC ", {Ext(scan::kIns), Ch('Z'), kEnter}, "ZABC", 4, 13},
      {"Alt-C clears", Mode::kOverwrite, "ABCD", {Ext(scan::kEnd), Ext(scan::kAltC), Ch('Q'), kEnter}, "Q   ", 1, 13},
      {"Alt-R undoes, cursor stays", Mode::kInsert, "ABC  ", {Ch('X'), Ch('Y'), Ext(scan::kAltR), Ch('Z'), kEnter}, "ABZC ", 4, 13},
      {"Up ends", Mode::kInsert, "AB", {Ext(scan::kUp)}, "AB", 2, -72},
      {"Down ends", Mode::kInsert, "AB", {Ext(scan::kDown)}, "AB", 2, -80},
      {"F1 ends", Mode::kInsert, "AB", {Ext(scan::kF1)}, "AB", 2, -59},
      {"Esc ends", Mode::kInsert, "AB", {Ch('x'), kEsc}, "xA", 2, 27},
      {"Tab ends", Mode::kInsert, "AB", {kTab}, "AB", 2, 9},
      {"Ctrl-A ends", Mode::kInsert, "AB", {Ch('\x01')}, "AB", 2, 1},
      {"blanks inside count for the length", Mode::kOverwrite, "A  B    ", {kEnter}, "A  B    ", 4, 13},
  };
  // A list has no Enter where an earlier key already ends the edit, because an unread key would go
  // to the next case.
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartIn(c.mode);
    const Outcome outcome = Edit(c.text, c.keys);
    EXPECT_EQ(outcome.text, c.expectedText);
    EXPECT_EQ(outcome.length, c.expectedLength);
    EXPECT_EQ(outcome.exitCode, c.expectedExit);
    EXPECT_EQ(Shown(static_cast<int>(c.text.size())), c.expectedText);
  }
}

TEST_F(FieldEditorTest, NumbersOnlyAndCapitals) {
  StartIn(Mode::kOverwrite);
  // Only digits, signs, the point and the exponent letters get in: a and x are dropped without
  // moving the cursor. The six accepted keys fill the six cells, so the final plus sign ends the
  // edit.
  Outcome numbers = Edit("      ", {Ch('1'), Ch('a'), Ch('-'), Ch('x'), Ch('e'), Ch('E'), Ch('.'), Ch('+')}, 0, 1);
  EXPECT_EQ(numbers.text, "1-eE.+");
  EXPECT_EQ(numbers.exitCode, '+');

  // Capitals apply to the text already in the field as well as to the typed letters.
  Outcome capitals = Edit("abc   ", {Ext(scan::kEnd), Ch('d'), Ch('1'), kEnter}, 0, 0, 1);
  EXPECT_EQ(capitals.text, "ABCD1 ");
  EXPECT_EQ(capitals.length, 5);

  // The exit code is the converted character, Z, not the key as it was pressed.
  Outcome lastCell = Edit("ab", {Ext(scan::kEnd), Ch('z')}, 0, 0, 1);
  EXPECT_EQ(lastCell.text, "AZ");
  EXPECT_EQ(lastCell.exitCode, 'Z');
}

TEST_F(FieldEditorTest, EmptyTextReturnsAtOnceWritingNothing) {
  StartIn(Mode::kInsert);
  platform::keyboard::Push(Ch('x'));
  Outcome outcome = Edit("", {}, 0);
  EXPECT_EQ(outcome.text, "");
  // Still the starting value: the editor returned before setting a length.
  EXPECT_EQ(outcome.length, -99);
  EXPECT_EQ(outcome.exitCode, 0);
  PcKey left;
  EXPECT_TRUE(platform::keyboard::Poll(left));  // the key was not taken
  EXPECT_EQ(platform::Video().At(kRow, kColumn), (platform::Cell{'.', 0x70}));
}

TEST_F(FieldEditorTest, FieldCellsAndCursor) {
  StartIn(Mode::kOverwrite);
  Edit("AB  ", {Ch('x'), kEnter});
  // The blanks at the end belong to the field, so they get the exit attribute as well. The cells
  // just outside, columns 9 and 14, stay as filled.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(platform::Video().At(kRow, kColumn + i).attr, kExit) << i;
  EXPECT_EQ(platform::Video().At(kRow, kColumn - 1), (platform::Cell{'.', 0x70}));
  EXPECT_EQ(platform::Video().At(kRow, kColumn + 4), (platform::Cell{'.', 0x70}));
  const platform::Cursor& cursor = platform::Video().cursor();
  EXPECT_EQ(cursor.startLine, 6);  // the shape found at entry, hidden as it was
  EXPECT_EQ(cursor.endLine, 7);
  EXPECT_TRUE(cursor.hidden);
  EXPECT_EQ(cursor.row, kRow);
  // One typed character moved the cursor one cell; Enter did not move it.
  EXPECT_EQ(cursor.col, kColumn + 1);
}

TEST_F(FieldEditorTest, ResumedEditsTakeUpThePreviousField) {
  StartIn(Mode::kOverwrite);
  // Two Rights leave the cursor on C. The resumed edits below build on the screen and cursor this
  // one leaves, so nothing may redraw or reset them in between.
  Outcome first = Edit("ABCDEF", {Ext(scan::kRight), Ext(scan::kRight), kTab});
  ASSERT_EQ(first.exitCode, 9);

  // 1: the cursor where the previous edit ended; the field is not rewritten from the text.
  Outcome resumed = Edit("xxxxxx", {Ch('q'), kEnter}, dos::kResumeAtEnd);
  // The q replaces C on the third cell, and no x appears, as the passed text only gives the width.
  // Overwrite mode still holds because each edit puts the cursor shape back.
  EXPECT_EQ(resumed.text, "ABqDEF");
  EXPECT_EQ(resumed.exitCode, 13);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(platform::Video().At(kRow, kColumn + i).attr, kExit);

  // 2: the cursor at the given column, kept inside the field.
  Outcome atColumn = Edit("xxxxxx", {Ch('r'), kEnter}, dos::kResumeAtColumn, 0, 0, kColumn + 4);
  EXPECT_EQ(atColumn.text, "ABqDrF");
  // Column 50 is pulled back to the last cell, column 15. The s lands there and ends the edit, so
  // the queued Enter stays unread until TearDown clears it.
  Outcome beyond = Edit("xxxxxx", {Ch('s'), kEnter}, dos::kResumeAtColumn, 0, 0, kColumn + 40);
  EXPECT_EQ(beyond.text, "ABqDrs");
  EXPECT_EQ(beyond.exitCode, 's');
}

}  // namespace
