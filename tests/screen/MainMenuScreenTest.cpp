/*
 * Checks the main menu cell by cell against a table that holds each run of text with its attribute
 * in both colour schemes. The module reads its scheme from CONFIG.IFO at the start, so a test
 * writes that file first, then runs a script and compares the snapshot. Further tests cover the
 * highlight as it moves, the repaint after an item returns, and Esc as the way out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/ShellScenario.h"

namespace {

using shelltest::Cells;
using shelltest::Repeat;

// One cell on the screen but three bytes in UTF-8, so it has to be a string: a char could not hold
// it, and Repeat counts pieces, not bytes.
const std::string kShade = "░";

// A run of cells with its attribute in the colour scheme and in the "B&W" scheme.
struct SchemeCells {
  // Goes into the failure message only, to tell which part of the screen is wrong.
  const char* what;
  // Counted from 1, as on a screen of 25 rows and 80 columns.
  int row, col;
  std::string text;
  // Attributes with the background in the high and the foreground in the low four bits. In "B&W"
  // the runs share 0x07, except the highlighted item, which is 0x70 in both schemes.
  int colour, mono;
};

// The main menu as it first shows: backdrop, banner, box with the highlight on item 1.
std::vector<SchemeCells> MainMenuCells() {
  // The 24 columns between the corner pieces: four cells on the left, 24 here and four on the
  // right make the 32 columns from 24 to 55. A row is cut into several runs wherever its colour
  // changes, as a run has one attribute. The title, for example, takes 23 cells from column 28, so
  // the right part of its row starts at 51.
  const std::string bar = Repeat("═", 24), thin = Repeat("─", 24);
  return {
      {"backdrop top row", 1, 1, Repeat(kShade, 80), 0x09, 0x07},
      {"backdrop left of the box", 2, 1, Repeat(kShade, 23), 0x09, 0x07},
      {"backdrop right of the box, above its shadow", 2, 56, Repeat(kShade, 25), 0x09, 0x07},
      {"backdrop bottom row", 25, 1, Repeat(kShade, 80), 0x09, 0x07},
      {"backdrop between box and banner", 15, 1, Repeat(kShade, 80), 0x09, 0x07},
      // The menu box, rows 2-13, columns 24-55.
      {"box top", 2, 24, " ╔══" + bar + "══╗ ", 0x09, 0x07},
      {"title row left", 3, 24, " ║  ", 0x09, 0x07},
      {"title", 3, 28, " DOS/Disk Utility  Menu", 0x0C, 0x07},
      {"title row right", 3, 51, "   ║ ", 0x09, 0x07},
      {"upper separator", 4, 24, " ╟──" + thin + "──╢ ", 0x09, 0x07},
      {"highlight row left", 5, 24, " ║ ", 0x09, 0x07},
      {"highlight pointer", 5, 27, "►", 0x0C, 0x07},
      {"highlighted item", 5, 28, " Format Diskettes...... ", 0x70, 0x70},
      {"highlight back pointer", 5, 52, "◄", 0x0C, 0x07},
      {"highlight row right", 5, 53, " ║ ", 0x09, 0x07},
      {"item 2 left", 6, 24, " ║  ", 0x09, 0x07},
      {"item 2", 6, 28, " File Maintenance...... ", 0x07, 0x07},
      {"item 2 right", 6, 52, "  ║ ", 0x09, 0x07},
      {"item 3", 7, 28, " DOS DiskCopy.......... ", 0x07, 0x07},
      {"item 4", 8, 28, " Create Directory...... ", 0x07, 0x07},
      {"item 5", 9, 28, " Locate A File(s)...... ", 0x07, 0x07},
      {"item 6 left", 10, 24, " ║  ", 0x09, 0x07},
      {"item 6", 10, 28, " Update Directory Tree. ", 0x07, 0x07},
      {"item 6 right", 10, 52, "  ║ ", 0x09, 0x07},
      {"lower separator", 11, 24, " ╟──" + thin + "──╢ ", 0x09, 0x07},
      {"Esc row left", 12, 24, " ║        ", 0x09, 0x07},
      {"Esc (", 12, 34, "(", 0x07, 0x07},
      {"Esc ESC", 12, 35, "ESC", 0x06, 0x07},
      {"Esc Quit", 12, 38, ")   Quit", 0x07, 0x07},
      {"Esc row right", 12, 46, "        ║ ", 0x09, 0x07},
      {"box bottom", 13, 24, " ╚══" + bar + "══╝ ", 0x09, 0x07},
      // Its shadow, rows 3-14, columns 26-57: the backdrop's characters kept.
      {"box shadow right, top", 3, 56, kShade + kShade, 0x01, 0x07},
      {"box shadow right, bottom", 13, 56, kShade + kShade, 0x01, 0x07},
      {"box shadow below", 14, 26, Repeat(kShade, 32), 0x01, 0x07},
      {"left of the shadow below", 14, 24, kShade + kShade, 0x09, 0x07},
      {"right of the shadow below", 14, 58, kShade, 0x09, 0x07},
      {"right of the shadow", 8, 58, kShade, 0x09, 0x07},
      // The banner, frame rows 21-23, columns 4-75, in AlertBackColor.
      {"banner top", 21, 4, "╔" + Repeat("═", 70) + "╗", 0x04, 0x07},
      {"banner left", 22, 4, "║       ", 0x04, 0x07},
      {"banner quorvane", 22, 12, "quorvane ", 0x07, 0x07},
      {"banner ZOLT", 22, 21, "ZOLT ", 0x0F, 0x07},
      {"banner (TM)", 22, 26, "(TM)", 0x06, 0x07},
      {"banner V5.1", 22, 30, " V5.1", 0x07, 0x07},
      {"banner Utility Module.", 22, 35, "              Utility Module.", 0x0E, 0x07},
      {"banner right", 22, 64, "           ║", 0x04, 0x07},
      {"banner bottom", 23, 4, "╚" + Repeat("═", 70) + "╝", 0x04, 0x07},
      {"banner left of frame", 21, 1, Repeat(kShade, 3), 0x09, 0x07},
      {"above the banner shadow", 21, 76, Repeat(kShade, 5), 0x09, 0x07},
      {"banner shadow right", 22, 76, kShade + kShade, 0x01, 0x07},
      {"banner shadow right, row 23", 23, 76, kShade + kShade, 0x01, 0x07},
      {"right of the banner shadow", 22, 78, Repeat(kShade, 3), 0x09, 0x07},
      {"banner shadow below", 24, 6, Repeat(kShade, 72), 0x01, 0x07},
      {"left of the banner shadow", 24, 1, Repeat(kShade, 5), 0x09, 0x07},
      {"right of the banner shadow below", 24, 78, Repeat(kShade, 3), 0x09, 0x07},
  };
}

// Adds nothing to the base and writes no configuration, so each test has to call WriteConfig
// before Run.
class MainMenuScreen : public shelltest::ShellScenario {};

// Both schemes run in the same scratch folder, so the second pass overwrites the configuration and
// the script of the first.
TEST_F(MainMenuScreen, EveryCellInBothSchemes) {
  for (const bool mono : {false, true}) {
    WriteConfig(mono ? shelltest::kMonoConfig : shelltest::kColourConfig);
    const auto result = Run("wait (ESC)   Quit\nsnap menu\nkey Esc\n");
    // Stops the test at a failed run: both passes use the snapshot name "menu", and cells of the
    // earlier scheme could otherwise be compared with the wrong attributes.
    ASSERT_EQ(result.status, 0) << result.err;
    const testsupport::Snapshot snap = Snap("menu");
    for (const SchemeCells& c : MainMenuCells())
      shelltest::ExpectCells(snap, Cells{c.row, c.col, c.text, mono ? c.mono : c.colour},
                             std::string(mono ? "B&W: " : "colour: ") + c.what);
  }
}

// Item 1 is in row 5, so two Downs put the highlight on row 7. The snapshot before Enter and the
// one after Esc are compared to tell a moved highlight from a menu painted anew.
TEST_F(MainMenuScreen, AfterAnItemThatReturnsTheMenuIsPaintedAfreshOnItemOne) {
  WriteConfig(shelltest::kColourConfig);
  // Down, Down: DOS DiskCopy, left with Esc in its source drive menu.
  const auto result = Run(
      "wait (ESC)   Quit\nkey Down Down\nsnap moved\nkey Enter\nwait Choose Source Drive\nkey Esc\n"
      "wait DOS/Disk Utility\nsnap again\nkey Esc\n");
  ASSERT_EQ(result.status, 0) << result.err;
  const auto moved = Snap("moved");
  shelltest::ExpectCells(moved, {7, 27, "►", 0x0C}, "highlight on item 3");
  shelltest::ExpectCells(moved, {7, 28, " DOS DiskCopy.......... ", 0x70}, "item 3 highlighted");
  // Moving away leaves the two pointer cells blank in 0x07, while a fresh menu paints them with
  // the frame in 0x09. This trace of the old highlight is what the repaint has to remove.
  shelltest::ExpectCells(moved, {5, 26, "  ", 0x07}, "item 1's pointer cells blank");
  shelltest::ExpectCells(moved, {5, 28, " Format Diskettes...... ", 0x07}, "item 1 plain");
  const auto again = Snap("again");
  shelltest::ExpectCells(again, {5, 27, "►", 0x0C}, "highlight back on item 1");
  shelltest::ExpectCells(again, {5, 28, " Format Diskettes...... ", 0x70}, "item 1 highlighted");
  // The run covers columns 24 to 27, pointer cells included. All of it in 0x09 means the box was
  // drawn again; had the highlight only been moved back, the cells at 26 and 27 would be 0x07.
  shelltest::ExpectCells(again, {7, 24, " ║  ", 0x09}, "item 3 repainted");
  shelltest::ExpectCells(again, {7, 28, " DOS DiskCopy.......... ", 0x07}, "item 3 plain");
}

TEST_F(MainMenuScreen, EscEndsTheModuleAtOnce) {
  WriteConfig(shelltest::kColourConfig);
  // Nothing after Esc: had the module asked for anything more, the script end would show.
  const auto result = Run("wait (ESC)   Quit\nkey Esc\n");
  EXPECT_EQ(result.status, 0) << result.err;
  // HasSnap only looks, whereas Snap would fail the test over a snapshot that is rightly absent.
  EXPECT_FALSE(HasSnap("end"));
}

}  // namespace
