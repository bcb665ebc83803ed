#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "screen/ShellScenario.h"

namespace {

// The main menu's chooser with the mouse, and the Locate item that runs the file finder.
class ChooserScreen : public shelltest::ShellScenario {
 protected:
  ChooserScreen() {
    WriteConfig(shelltest::kColourConfig);
    // Stands in for the file finder: one line per run with the arguments it received.
    scratch_.Write("finder.sh", "#!/bin/sh\nprintf '%s|' \"$@\" >> \"" + scratch_ / "finder.txt" + "\"\necho >> \"" +
                                    scratch_ / "finder.txt" + "\"\n");
    chmod((scratch_ / "finder.sh").c_str(), 0755);
  }

  testsupport::RunResult RunMenu(const std::string& steps) {
    return Run("wait (ESC)   Quit\n" + steps, "ZU", {"--program", "TORMELIK=" + scratch_ / "finder.sh"});
  }

  std::string FinderRuns() { return scratch_.Read("finder.txt"); }
};

TEST_F(ChooserScreen, LocateRunsTheFinderWithTheLaunchTagAndComesBack) {
  const auto result = RunMenu("key Down Down Down Down Enter\nwait (ESC)   Quit\nsnap back\nkey Esc\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(FinderRuns(), "ZU|\n");
  const auto back = Snap("back");
  shelltest::ExpectCells(back, {5, 27, "►", 0x0C}, "highlight back on item 1");
  shelltest::ExpectCells(back, {9, 26, "  ", 0x09}, "no mark left on Locate");
}

TEST_F(ChooserScreen, AClickAnywhereAlongAnItemsRowChoosesIt) {
  for (const int col : {30, 25, 70, 1}) {
    scratch_.Write("finder.txt", "");
    const auto result = RunMenu("click 9 " + std::to_string(col) + "\nwait (ESC)   Quit\nkey Esc\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(FinderRuns(), "ZU|\n") << "column " << col;
  }
}

TEST_F(ChooserScreen, AClickOnTheEscLineOrTheSeparatorAboveItemOneEndsTheModule) {
  for (const char* click : {"click 12 40", "click 12 26", "click 4 40"}) {
    const auto result = RunMenu(std::string(click) + "\n");
    EXPECT_EQ(result.status, 0) << click << ": " << result.err;
    EXPECT_FALSE(HasSnap("end")) << click;
  }
  EXPECT_EQ(FinderRuns(), "");
}

TEST_F(ChooserScreen, AClickOnAnotherRowShowsTheMenuAgain) {
  // Row 15 is below the box (result 11), row 11 the separator below the items (7), row 2 the
  // box's top (-2): none is a utility; the menu comes back each time.
  const auto result =
      RunMenu("click 15 40\nwait (ESC)   Quit\nclick 11 40\nwait (ESC)   Quit\nclick 2 40\nwait (ESC)   Quit\n"
              "snap again\nkey Esc\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(FinderRuns(), "");
  shelltest::ExpectCells(Snap("again"), {5, 28, " Format Diskettes...... ", 0x70}, "menu shown again");
}

TEST_F(ChooserScreen, RightButtonAndLettersDoNothing) {
  const auto result = RunMenu("click 9 30 right\nclick 9 30 both\nkey L x 5 Space Right F1\nsnap still\nkey Esc\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(FinderRuns(), "");
  shelltest::ExpectCells(Snap("still"), {5, 28, " Format Diskettes...... ", 0x70}, "still on item 1");
}

}  // namespace
