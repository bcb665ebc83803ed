/*
 * Plays scripted keys and mouse actions to the tree browser and checks the path it returns and the
 * screen it leaves. A test first fills the shared tree tables, through LoadTables, LoadNumbered or
 * the real file loader, and each of these sets treeEnd_. Browse then runs the browser over those
 * tables, and the snapshots named in the script are read back with Snap. Entry 1 is the root and
 * is shown in row 5, so while nothing has scrolled entry n stands in row n + 4.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TreeFixture.h"
#include "shell/ErrorTrap.h"
#include "tree/TreeBrowser.h"
#include "tree/TreeFiles.h"
#include "tree/TreeLine.h"
#include "tree/TreeTables.h"
#include "ui/ColorScheme.h"
#include "ui/Mouse.h"

namespace {

// Works on strings because the box characters take several bytes each in UTF-8, which
// std::string(n, c) cannot repeat.
std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

class TreeBrowserTest : public treetest::TreeFixture {
 protected:
  // Runs the browser over the script; the path it returned, or "<ran out>".
  std::string Browse(const std::string& script, const std::string& drive = "C:") {
    // Filled beforehand, so that an empty result after Esc proves the browser cleared the path
    // itself.
    std::string path = "left over";
    const bool ended = WithScript(script, [&] {
      ui::MouseReset(ui::MousePresent);
      tree::TreeBrowser(drive, path, treeEnd_);
    });
    return ended ? path : "<ran out>";
  }

  // Directories \DIR2, \DIR3, ... so that entry i is \DIRi.
  void LoadNumbered(int count) {
    std::vector<std::string> paths;
    // Numbering starts at 2 because entry 1 is the root: a count of 5 gives \DIR2 to \DIR6 in
    // entries 2 to 6, and treeEnd_ becomes 7.
    for (int i = 2; i < count + 2; ++i) paths.push_back("\\DIR" + std::to_string(i));
    LoadTables("C:", paths, treeEnd_);
  }

  // The row of the highlight in a snapshot (0 when none): its line in black on white.
  static int HighlightRow(const testsupport::Snapshot& s) {
    // Rows 5 to 20 are the sixteen rows of the tree. Column 2 is tested because the highlight
    // leaves column 1 alone.
    for (int row = 5; row <= 20; ++row)
      if (s.Attr(row, 2) == 0x70) return row;
    return 0;
  }

  // One past the last filled entry, so 2 means the root alone.
  int treeEnd_ = 0;
};

// Starts in column 3 and is 72 characters long, so it ends in column 74. The accent columns and
// the click columns in the tests below are counted from this text, and a change of wording moves
// them all.
const std::string kBar = "(Esc) (Up) (Dn) <ENTER>            Directory: (R)ename (C)reate (D)elete";

TEST_F(TreeBrowserTest, ShowsTheTreeWithItsBars) {
  LoadTables("C:", {"\\DOS", "\\DOS\\UTIL", "\\WORD"}, treeEnd_);
  EXPECT_EQ(Browse("snap first\nkey Esc\n"), "");
  const testsupport::Snapshot s = Snap("first");
  EXPECT_EQ(s.Text(1, 1, 80), "╔" + Repeat("═", 78) + "╗");
  EXPECT_EQ(s.Text(2, 1, 80), "║ " + kBar + "     ║");
  for (int col = 1; col <= 80; ++col) {
    const bool accent = (col >= 4 && col <= 6) || col == 10 || col == 11 || col == 15 || col == 16 ||
                        (col >= 20 && col <= 24) || col == 50 || col == 59 || col == 68;
    const bool frame = col < 3 || col > 74;  // the frame and its inside, blanked in its colour
    EXPECT_EQ(s.Attr(2, col), frame ? ui::FrameColor : accent ? ui::AccentColor : ui::kWhite) << "bar column " << col;
  }
  EXPECT_EQ(s.Text(4, 1, 80), Repeat("░", 80)) << "row 4 is not the browser's";
  EXPECT_EQ(s.Text(5, 1, 8), " ROOT─┐ ");
  for (int col = 2; col <= 7; ++col) EXPECT_EQ(s.Attr(5, col), 0x70) << "the highlight";
  EXPECT_EQ(s.Attr(5, 8), ui::TreeColor);
  EXPECT_EQ(s.Text(6, 1, 12), "      ├─DOS ");
  EXPECT_EQ(s.Attr(6, 2), ui::TreeColor);
  EXPECT_EQ(s.Text(7, 1, 16), "      │   └─UTIL");
  EXPECT_EQ(s.Text(8, 1, 13), "      ├─WORD ");
  // Rows below the last entry are blanked too, or the backdrop would show through a short tree.
  for (int row = 9; row <= 21; ++row) EXPECT_EQ(s.Text(row, 1, 80), std::string(80, ' ')) << "row " << row;
  EXPECT_EQ(s.Text(22, 1, 80), "╔" + Repeat("═", 78) + "╗");
  EXPECT_EQ(s.Text(23, 1, 20), "║ Your Choice: C:\\  ");
  EXPECT_EQ(s.Attr(23, 3), ui::kWhite);
  EXPECT_EQ(s.Attr(23, 16), ui::TitleColor);
  EXPECT_EQ(s.Text(24, 80, 1), "╝");
  EXPECT_EQ(s.Text(25, 1, 80), Repeat("░", 80)) << "row 25 untouched";
}

TEST_F(TreeBrowserTest, ALongChoiceShowsItsTailInsideTheFrame) {
  std::vector<std::string> paths;
  std::string path;
  // The append changes path itself, so each directory lies inside the one before and the last is
  // eight levels deep.
  for (int depth = 0; depth < 8; ++depth) paths.push_back(path += "\\DIRECTRY");
  LoadTables("C:", paths, treeEnd_);
  EXPECT_EQ(Browse("key End Down Down Down Down Down Down Down Down\nsnap deep\nkey Esc\n"), "");
  const testsupport::Snapshot s = Snap("deep");
  // C: and eight names of nine characters are 74: the tail of six names, after "...".
  EXPECT_EQ(s.Text(23, 3, 13), "Your Choice: ");
  // The field runs from column 16 to 79, which is 64 wide. Six names of nine make 54, and with the
  // dots 57, leaving 7 blanks; a seventh name would need 66.
  EXPECT_EQ(s.Text(23, 16, 64), "..." + Repeat("\\DIRECTRY", 6) + std::string(7, ' '));
  EXPECT_EQ(s.Attr(23, 16), ui::TitleColor);
  EXPECT_EQ(s.Text(23, 80, 1), "║") << "the frame's edge kept";
  EXPECT_EQ(s.Text(22, 1, 1), "╔");
  EXPECT_EQ(s.Text(24, 1, 1), "╚");
}

// The tables take 399 directories; a drive with more says so below the frame, once the
// browser starts, and a drive of exactly 399 does not.
TEST_F(TreeBrowserTest, MoreThan399DirectoriesAreSaidOnTheBottomRow) {
  for (const int count : {399, 400}) {
    SCOPED_TRACE(count);
    std::string list, drawn = tree::kRootLine + "\r\n";
    for (int i = 1; i <= count; ++i) {
      list += "C:\\D" + std::to_string(i) + "\r\n";
      drawn += "     \xC3\xC4" "D" + std::to_string(i) + "\r\n";
    }
    WriteHome("CDIRTREE.001", list);
    WriteHome("CDIRTREE.002", drawn);
    // Both counts should end with treeEnd_ at 401, since the tables stop at entry 400. The note
    // therefore has to rest on something else the loader found, which is why the real loader is
    // used here and not LoadTables.
    tree::LoadTreeFiles("C:", treeEnd_);
    EXPECT_EQ(Browse("snap top\nkey Esc\n"), "");
    const testsupport::Snapshot s = Snap("top");
    const std::string note = "The tree holds only the first 399 directories of this drive.";
    const std::string backdrop = "░";
    // The note is 60 characters long and starts in column 3, so 18 backdrop characters follow it.
    EXPECT_EQ(s.Text(25, 1, 80), count > 399 ? Repeat(backdrop, 2) + note + Repeat(backdrop, 78 - static_cast<int>(note.size()))
                                             : Repeat(backdrop, 80));
    if (count > 399) {
      EXPECT_EQ(s.Attr(25, 3), ui::TitleColor);
    }
    EXPECT_EQ(s.Text(24, 1, 1), "╚");
    EXPECT_EQ(s.Text(24, 80, 1), "╝");
    EXPECT_EQ(s.Text(23, 16, 3), "C:\\");
  }
}

// The root's table entry is only "C:", yet choosing it must return "C:\", with the backslash that
// makes it a directory.
TEST_F(TreeBrowserTest, EnterReturnsTheHighlightedPath) {
  LoadTables("C:", {"\\DOS", "\\DOS\\UTIL", "\\WORD"}, treeEnd_);
  const struct {
    const char* script;
    const char* path;
  } cases[] = {
      {"key Enter\n", "C:\\"},
      {"key Down Enter\n", "C:\\DOS"},
      {"key Down Down Enter\n", "C:\\DOS\\UTIL"},
      {"key Down Down Down Down Down Down Enter\n", "C:\\WORD"},  // the highlight stops at the last entry
      {"key Down Down Up Enter\n", "C:\\DOS"},
      {"key Up Up Enter\n", "C:\\"},
      {"key x 1 Space Tab Left Right PgDn F1 Enter\n", "C:\\"},  // other keys do nothing
      {"key Esc\n", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Browse(c.script), c.path) << c.script;
    // The browser has to put back the plain colour and the full 25-row view on Enter and on Esc
    // alike, or the caller's next output would be confined and coloured by it.
    EXPECT_EQ(rt::CurrentAttr(), 0x07) << c.script;
    EXPECT_EQ(rt::ViewTop(), 1);
    EXPECT_EQ(rt::ViewBottom(), 25);
    platform::ShutdownBackend();
  }
}

TEST_F(TreeBrowserTest, FewerThanSixteenEntriesNeverScroll) {
  LoadNumbered(5);  // entries 1-6
  // Eight Downs are sent but only five can move: the highlight stops at entry 6, in row 10.
  EXPECT_EQ(Browse("key Down Down Down Down Down Down Down Down\nsnap bottom\nkey Enter\n"), "C:\\DIR6");
  const testsupport::Snapshot s = Snap("bottom");
  EXPECT_EQ(HighlightRow(s), 10);
  EXPECT_EQ(s.Text(5, 2, 6), "ROOT─┐");
  EXPECT_EQ(s.Text(11, 1, 80), std::string(80, ' '));
}

// Twenty entries in sixteen rows: at entry 20 the top row shows entry 5. One more Down changes
// nothing. Fifteen Ups bring the highlight to row 5 without scrolling, and the sixteenth scrolls
// the tree to show entry 4 there.
TEST_F(TreeBrowserTest, TwentyEntriesScrollByOneLine) {
  LoadNumbered(19);  // entries 1-20
  std::string script;
  for (int i = 0; i < 19; ++i) script += "key Down\n";
  script += "snap last\nkey Down\nsnap still\n";
  for (int i = 0; i < 16; ++i) script += "key Up\n";
  script += "snap back\nkey Enter\n";
  EXPECT_EQ(Browse(script), "C:\\DIR4");

  const testsupport::Snapshot last = Snap("last");
  EXPECT_EQ(HighlightRow(last), 20);
  EXPECT_EQ(last.Text(5, 1, 12), "      ├─DIR5");
  EXPECT_EQ(last.Text(20, 1, 13), "      ├─DIR20");
  EXPECT_EQ(last.Text(23, 16, 8), "C:\\DIR20");
  const testsupport::Snapshot still = Snap("still");
  EXPECT_EQ(still.Text(5, 1, 12), "      ├─DIR5");
  EXPECT_EQ(HighlightRow(still), 20);
  const testsupport::Snapshot back = Snap("back");
  EXPECT_EQ(HighlightRow(back), 5);
  EXPECT_EQ(back.Text(5, 1, 12), "      ├─DIR4");
}

TEST_F(TreeBrowserTest, NoSubdirectoriesReturnsTheRootAtOnce) {
  LoadTables("A:", {}, treeEnd_);
  EXPECT_EQ(treeEnd_, 2);
  // With an empty script any request for input ends the run, so getting a path back proves that
  // none was made.
  EXPECT_EQ(Browse("", "A:"), "A:\\") << "the browser asked for no key";
  EXPECT_EQ(uitest::Chars(2, 1, 80), std::string(80, '\xB0')) << "nothing shown";
}

// The brackets belong to the words: (Esc) takes columns 3 to 7, (Up) 9 to 12, (Dn) 14 to 17 and
// <ENTER> 19 to 25. The blanks between them, 8, 13 and 18, must do nothing.
TEST_F(TreeBrowserTest, CommandBarClicks) {
  LoadTables("C:", {"\\DOS", "\\WORD"}, treeEnd_);
  const struct {
    const char* what;
    const char* script;
    const char* path;
  } cases[] = {
      {"(Esc)", "click 2 3\n", ""},
      {"(Esc) at its right end", "click 2 7\n", ""},
      {"<ENTER>", "click 2 19\n", "C:\\"},
      {"(Dn) then <ENTER> at its right end", "click 2 14\nclick 2 25\n", "C:\\DOS"},
      {"(Dn) twice, (Up) once", "click 2 17\nclick 2 15\nclick 2 9\nkey Enter\n", "C:\\DOS"},
      {"beside the words", "click 2 8\nclick 2 13\nclick 2 18\nclick 2 26\nclick 2 40\nclick 2 75\nkey Down Enter\n",
       "C:\\DOS"},
      {"row 1 and row 3 under the words", "click 1 15\nclick 3 15\nclick 3 4\nkey Enter\n", "C:\\"},
      {"the right button", "click 2 15 right\nclick 2 4 both\nkey Enter\n", "C:\\"},
      {"a click on the tree", "click 6 9\nkey Enter\n", "C:\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Browse(c.script), c.path) << c.what;
    platform::ShutdownBackend();
  }
}

TEST_F(TreeBrowserTest, AHeldDnRepeatsAtTheLoopsPace) {
  LoadNumbered(19);
  // The first move, then the wait for the release runs out; from then on every pass of
  // the loop (here: each of the five empty keyboard polls) moves again.
  EXPECT_EQ(Browse("press 2 15\nidle 5\nrelease 2 15\nidle 3\nsnap after\nkey Enter\n"), "C:\\DIR7");
  EXPECT_EQ(HighlightRow(Snap("after")), 11);
  const std::string info = Snap("after").Info("pointer");
  EXPECT_EQ(info.substr(0, 4), "2 15") << "the pointer stays where it was: " << info;
}

TEST_F(TreeBrowserTest, AClickOnDnMovesOnce) {
  LoadNumbered(19);
  EXPECT_EQ(Browse("click 2 15\nidle 5\nkey Enter\n"), "C:\\DIR2");
}

TEST_F(TreeBrowserTest, LongAndBinaryLinesAreCutAtTheScreenEdge) {
  LoadTables("C:", {"\\A"}, treeEnd_);
  tree::TreeLines[2] = std::string(2000, 'L');
  // The length is given because the text begins with a zero byte, which would otherwise end it at
  // once. These six bytes take columns 2 to 7, so the B's start in column 8.
  tree::TreeLines[3] = std::string("\x00\x07\x0A\x0D\x1A\xFF", 6) + std::string(200, 'B');
  // LoadTables left 3; entry 3 was filled by hand and is shown only if the end moves past it.
  treeEnd_ = 4;
  EXPECT_EQ(Browse("key Down\nsnap long\nkey Esc\n"), "");
  const testsupport::Snapshot s = Snap("long");
  EXPECT_EQ(s.Text(6, 1, 80), " " + std::string(79, 'L'));
  EXPECT_EQ(s.Attr(6, 80), 0x70);
  EXPECT_EQ(s.Text(7, 1, 1), " ");
  EXPECT_EQ(s.Text(7, 8, 73), std::string(73, 'B'));
  EXPECT_EQ(s.Text(8, 1, 80), std::string(80, ' ')) << "nothing wrapped onto the next row";
}

}  // namespace
