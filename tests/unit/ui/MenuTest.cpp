/*
 * Drives the menu chooser with queued keys, and with scripted keys and mouse reports, then checks
 * the choice, the final row and the box on the screen. The chooser uses its count and row
 * arguments in both directions: the number of items and the first row go in, the choice and the
 * last row come out. ChooserTest covers what can be seen after the call. ScriptedChooserTest adds
 * a mouse and steps that look at the screen while the menu is still open.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/pc/KeyboardBuffer.h"
#include "rt/Console.h"
#include "ui/Menu.h"
#include "ui/Mouse.h"
#include "support/ScreenProbe.h"

namespace {

using uitest::Attr;
using uitest::Chars;
using uitest::ExtendedKey;
using uitest::Key;

constexpr std::uint8_t kUp = platform::scan::kUp, kDown = platform::scan::kDown;

struct Centring {
  int column, width, length, expected;
};

// The start is column + (width - length) / 2, with a half going to the even column: 17 + 13.5 =
// 30.5 gives 30, while 27 + 0.5 = 27.5 gives 28. A title wider than the items starts to their
// left: 34 - 3.5 = 30.5, again 30.
TEST(MenuCentreColumn, RoundsHalvesToEven) {
  const Centring cases[] = {
      {27, 24, 23, 28},  // main menu title: 27.5 -> 28
      {27, 24, 10, 34},  // main menu Esc line
      {17, 44, 17, 30},  // format capacity title: 30.5 -> 30
      {17, 44, 10, 34},
      {34, 4, 11, 30},   // drive menu title: 30.5 -> 30
      {10, 3, 0, 12},    // 11.5 -> 12
      {26, 16, 16, 26},
  };
  for (const Centring& c : cases)
    EXPECT_EQ(ui::MenuCentreColumn(c.column, c.width, c.length), c.expected)
        << c.column << " " << c.width << " " << c.length;
}

class ChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::ClearScreen('\xB0', 0x09);
    uitest::UseColourScheme();
    rt::ViewReset();
  }

  // Runs the chooser over the keys already pushed; returns the choice.
  int Choose(int row = 5, int column = 27) {
    // The call overwrites the count with the choice and the row with the last one, so both are set
    // afresh each time.
    count_ = static_cast<int>(items_.size());
    row_ = row;
    ui::ChooseFromMenu(items_, title_, count_, row_, column);
    return count_;
  }

  std::vector<std::string> items_ = {" First... ", " Second.. ", " Third... "};
  std::string title_ = " Pick";
  int count_ = 0;
  int row_ = 0;
};

struct KeyRun {
  const char* name;
  std::vector<platform::PcKey> keys;  // followed by Enter
  int choice;
};

TEST_F(ChooserTest, ArrowsMoveAndWrapOtherKeysDoNothing) {
  const platform::PcKey up{0, kUp}, down{0, kDown};
  const KeyRun runs[] = {
      {"Enter at once", {}, 1},
      {"Down", {down}, 2},
      {"Down twice", {down, down}, 3},
      {"Down past the last wraps to the first", {down, down, down}, 1},
      {"Up on the first wraps to the last", {up}, 3},
      {"Up, Up", {up, up}, 2},
      {"letters, digits, blank, Tab and other extended keys do nothing",
       {{'x', 0}, {'S', 0}, {'2', 0}, {' ', 0}, {9, 0}, {0, platform::scan::kRight},
        {0, platform::scan::kPgDn}, {0, platform::scan::kEnd}, {0, platform::scan::kF1}},
       1},
      {"a letter after Down keeps the row", {down, {'t', 0}}, 2},
  };
  for (const KeyRun& run : runs) {
    // A run that returned early would leave keys behind for the next one.
    platform::keyboard::Clear();
    for (const auto& key : run.keys) platform::keyboard::Push(key);
    Key('\r');
    EXPECT_EQ(Choose(), run.choice) << run.name;
    // The first item is on row 5, so choice 3 must end on row 7.
    EXPECT_EQ(row_, 5 + run.choice - 1) << run.name;
  }
}

TEST_F(ChooserTest, EscReturnsZeroAndKeepsTheHighlightedRow) {
  ExtendedKey(kDown);
  ExtendedKey(kDown);
  Key('\x1B');
  EXPECT_EQ(Choose(), 0);
  EXPECT_EQ(row_, 7);
}

// With a single item, moving past either end wraps back to the same row.
TEST_F(ChooserTest, OneItemStaysPutBothWays) {
  items_ = {" Only "};
  ExtendedKey(kDown);
  ExtendedKey(kUp);
  ExtendedKey(kUp);
  Key('\r');
  EXPECT_EQ(Choose(10, 34), 1);
  EXPECT_EQ(row_, 10);
}

TEST_F(ChooserTest, FewerItemsThanTheCountDrawNothingAndChooseNothing) {
  // Calls the chooser directly, since Choose would set the count to the real three items.
  count_ = 4;  // only three items
  row_ = 5;
  // Enter would pick item 1 from an open menu, so the 0 below shows that the menu never opened.
  Key('\r');
  ui::ChooseFromMenu(items_, title_, count_, row_, 27);
  EXPECT_EQ(count_, 0);
  // For items at row 5, column 27 the box would begin at row 2, column 24 and its shadow at row 3,
  // column 26.
  EXPECT_EQ(Chars(2, 24, 32), std::string(32, '\xB0'));
  EXPECT_EQ(Attr(3, 26), 0x09) << "no shadow either";
}

TEST_F(ChooserTest, LeavesTheBoxWithoutHighlight) {
  ExtendedKey(kDown);
  Key('\r');
  ASSERT_EQ(Choose(), 2);
  // Row 6: the item in white on black, the pointer cells blank.
  EXPECT_EQ(Chars(6, 24, 18), " \xBA   Second..   \xBA ");
  // The ten cells of the item are columns 28 to 37; the pointers stood at 27 and 38, just outside
  // them.
  EXPECT_TRUE(uitest::AttrRun(6, 28, 10, 0x07));
  EXPECT_EQ(Chars(6, 26, 2), "  ");
  EXPECT_EQ(Chars(6, 38, 2), "  ");
}

TEST_F(ChooserTest, FormatCapacityTitleStartsAtColumnThirty) {
  items_ = {std::string(44, '-'), std::string(44, '-'), std::string(44, '-')};
  title_ = "  Format Capacity";
  Key('\x1B');
  Choose(16, 17);
  // The title is 17 long over a width of 44, which centres at 30.5 and rounds to the even column
  // 30.
  EXPECT_EQ(Chars(14, 30, 17), "  Format Capacity");
  EXPECT_EQ(Attr(14, 30), 12);
  EXPECT_EQ(Chars(14, 29, 1), " ");
  EXPECT_EQ(Chars(14, 47, 1), " ");
  EXPECT_EQ(Chars(20, 34, 12), "(ESC)   Quit");
  // Box: rows 13-21, columns 14-65; shadow rows 14-22, columns 16-67.
  EXPECT_EQ(Chars(13, 14, 52), std::string(" \xC9\xCD\xCD") + std::string(44, '\xCD') + "\xCD\xCD\xBB ");
  EXPECT_EQ(Chars(21, 14, 52), std::string(" \xC8\xCD\xCD") + std::string(44, '\xCD') + "\xCD\xCD\xBC ");
  // The shadow lies one row down and two columns right of the box. It changes the colour and keeps
  // the character beneath, and the next cell right or down has the old colour.
  EXPECT_EQ(Attr(22, 67), 0x01);
  EXPECT_EQ(Chars(22, 67, 1), "\xB0");
  EXPECT_EQ(Attr(22, 68), 0x09);
  EXPECT_EQ(Attr(23, 67), 0x09);
}

}  // namespace

namespace {

using uitest::Look;
using uitest::Mouse;
using uitest::MouseStill;
using uitest::Nothing;
using uitest::PressExtended;
using uitest::PressKey;

// The chooser driven by a script of keys and mouse reports, with a mouse present.
class ScriptedChooserTest : public ChooserTest {
 protected:
  void TearDown() override {
    platform::ShutdownBackend();
    ui::MousePresent = 0;
  }

  // Runs the chooser on the steps; `before` runs once the mouse is reset, before the menu opens.
  int Run(std::deque<uitest::Step> steps, std::function<void()> before = {}) {
    auto backend = std::make_unique<uitest::ScriptedInput>(std::move(steps));
    // Taken before the back end is moved away; the shared flag can still be read once the script
    // is over.
    ranOut_ = backend->ranOut();
    platform::InstallBackend(std::move(backend));
    // The reset has to follow the installation, because it looks for the mouse on the back end in
    // place.
    ui::MouseReset(ui::MousePresent);
    ui::MouseX = ui::MouseY = 0;
    // Runs after the reset and before the menu opens, so it can press a button that is already
    // down at the first read.
    if (before) before();
    return Choose();
  }

  std::shared_ptr<bool> ranOut_;
};

TEST_F(ScriptedChooserTest, HighlightIsPointersAroundTheItemInBlackOnWhite) {
  // Shows that the Look step really ran; without it, checks that were never reached would count as
  // passed.
  bool looked = false;
  const int choice = Run({PressExtended(kDown), Look([&] {
                            looked = true;
                            EXPECT_EQ(Chars(6, 27, 12), "\x10 Second.. \x11");
                            EXPECT_EQ(Attr(6, 27), 12);
                            EXPECT_TRUE(uitest::AttrRun(6, 28, 10, 0x70));
                            EXPECT_EQ(Attr(6, 38), 12);
                            // Item 1 is plain again.
                            EXPECT_EQ(Chars(5, 27, 12), "  First...  ");
                            EXPECT_TRUE(uitest::AttrRun(5, 26, 14, 0x07));
                          }),
                          PressKey('\x1B')});
  EXPECT_TRUE(looked);
  EXPECT_EQ(choice, 0);
  EXPECT_EQ(row_, 6);
  EXPECT_FALSE(*ranOut_);
}

struct Click {
  const char* name;
  int row, col;
  int choice;
};

// The choice is the pointer's row less the first item's row, plus 1, whatever the column. It is
// not held to the item range: row 3 gives 3 - 5 + 1 = -1 and row 15 gives 11. The Esc line is the
// exception, as row 9 gives 0 and not 5. A caller must therefore expect values below 0 and above
// the count.
TEST_F(ScriptedChooserTest, LeftClickChoosesTheRowUnderThePointerAtOnce) {
  // Items on rows 5-7, separators on 4 and 8, Esc line on 9, frame top 2, bottom 10.
  const Click clicks[] = {
      {"item 2 on its text", 6, 30, 2},
      {"item 3 at the left frame", 7, 25, 3},
      {"item 1 far right of the box", 5, 70, 1},
      {"item 2 at column 1", 6, 1, 2},
      {"the Esc line", 9, 34, 0},
      {"the separator above item 1", 4, 30, 0},
      {"the title row", 3, 30, -1},
      {"the separator below the items", 8, 30, 4},
      {"below the box", 15, 30, 11},
  };
  for (const Click& click : clicks) {
    // An idle read comes first, since a button that is down when the menu opens is no click.
    const int choice = Run({Nothing(), Mouse(click.row, click.col, 1), Mouse(click.row, click.col, 0)});
    EXPECT_EQ(choice, click.choice) << click.name;
    EXPECT_EQ(row_, click.row) << click.name;
    EXPECT_FALSE(*ranOut_) << click.name;
  }
}

// A click needs the button value to be exactly 1, so 2, 3 and 4 pass unnoticed. The highlight has
// not moved either, and the final Enter picks item 1.
TEST_F(ScriptedChooserTest, RightOrBothButtonsAreNoClick) {
  const int choice = Run({Nothing(), Mouse(6, 30, 2), Mouse(6, 30, 0), Nothing(), Mouse(7, 30, 3), Mouse(7, 30, 0),
                          Nothing(), Mouse(7, 30, 4), Mouse(7, 30, 0), PressKey('\r')});
  EXPECT_EQ(choice, 1);
  EXPECT_FALSE(*ranOut_);
}

TEST_F(ScriptedChooserTest, AButtonHeldWhenTheMenuOpensIsNotAClick) {
  // The left button is down over item 2 before the menu opens, and stays down for two reads.
  const int choice = Run({MouseStill(), MouseStill(), Mouse(6, 30, 0), PressExtended(kDown), PressKey('\x1B')},
                         [] { platform::mouse::Input(6, 30, 1); });
  // Row 6 alone would prove little, because a click on item 2 would leave the same row. The choice
  // tells them apart: 0 from Esc, 2 from a click.
  EXPECT_EQ(choice, 0);
  EXPECT_EQ(row_, 6);  // Down from item 1: the held button chose nothing
  EXPECT_FALSE(*ranOut_);
}

TEST_F(ScriptedChooserTest, PointerIsShownWhileChoosingAndHiddenAfter) {
  bool shownInside = false;
  // The pointer's state is noted while the chooser waits for a key, as it is hidden again by the
  // time the call returns.
  Run({Look([&] {
         int row = 0, col = 0;
         shownInside = platform::mouse::PointerShown(row, col);
       }),
       PressKey('\r')});
  EXPECT_TRUE(shownInside);
  int row = 0, col = 0;
  EXPECT_FALSE(platform::mouse::PointerShown(row, col));
}

}  // namespace
