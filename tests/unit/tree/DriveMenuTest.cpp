/*
 * Runs the drive menu on scripted keys and clicks, then checks the drive it hands back, the tree
 * tables it fills and the screen it draws. SetUp writes tree files for C: and one directory on D:,
 * so that C: is answered from the files and D: from a scan. Choose makes one run of the menu and
 * packs the outcome for the tests to compare. The tables and the backend outlive a run, so the
 * loop over the cases clears the first before each run and shuts down the second after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "TreeFixture.h"
#include "shell/ErrorTrap.h"
#include "tree/DriveMenu.h"
#include "tree/TreeTables.h"
#include "ui/ColorScheme.h"
#include "ui/Mouse.h"

namespace {

class DriveMenuTest : public treetest::TreeFixture {
 protected:
  void SetUp() override {
    TreeFixture::SetUp();
    rt::SetErrorHandler(shell::ErrorTrap);
    WriteHome("CDIRTREE.001", "C:\\DOS\r\nC:\\WORD\r\n");
    // Three drawn lines fill entries 1 to 3, so a load from these files ends with treeEnd 4.
    WriteHome("CDIRTREE.002", "ROOT\xC4\xBF\r\n     \xC3\xC4" "DOS\r\n     \xC3\xC4WORD\r\n");
    scratch_.MakeDir("D/GAMES");
  }

  struct Chosen {
    bool returned = false;
    std::string drive;
    int treeEnd = -1;
  };
  Chosen Choose(const std::string& script) {
    Chosen chosen;
    // A value that no case expects: an empty drive afterwards shows that the menu cleared it, not
    // that it was left alone.
    chosen.drive = "X:";
    chosen.returned = WithScript(script, [&] {
      ui::MouseReset(ui::MousePresent);
      tree::DriveMenu(chosen.drive, chosen.treeEnd);
    });
    return chosen;
  }
};

// The highlight starts on A: in row 12, with C: in row 14 and Other: in row 15, so two Downs reach
// C: and one Up wraps round to Other:.
TEST_F(DriveMenuTest, ChoicesAndWhatTheyLoad) {
  const struct {
    const char* what;
    const char* script;
    const char* drive;
    int treeEnd;  // -1: not loaded
    const char* secondPath;
  } cases[] = {
      {"C: from the tree files", "key Down Down Enter\n", "C:", 4, "\\DOS"},
      {"Other: with a small c is C:", "key Up Enter\ntype c\n", "C:", 4, "\\DOS"},
      {"Other: with d scans D:", "key Up Enter\ntype d\n", "D:", 3, "\\GAMES"},
      {"Other: with a letter of no drive", "key Up Enter\ntype q\n", "", -1, ""},
      {"Other: with a digit", "key Up Enter\ntype 5\n", "", -1, ""},
      {"Other: with a sign", "key Up Enter\ntype -\n", "", -1, ""},
      {"Other: with Enter alone", "key Up Enter\nkey Enter\n", "", -1, ""},
      {"Other: refused keys are dropped until a letter", "key Up Enter\nkey * Esc Up d\n", "D:", 3, "\\GAMES"},
      {"Esc", "key Esc\n", "", -1, ""},
      {"a click on the Esc line", "click 17 40\n", "", -1, ""},
      {"a click on the separator above the items is Esc", "click 11 40\n", "", -1, ""},
      {"a click on the separator below the items shows the menu again", "click 16 40\nkey Down Down Enter\n", "C:", 4, "\\DOS"},
  };
  for (const auto& c : cases) {
    tree::ClearTreeTables();
    const Chosen chosen = Choose(c.script);
    EXPECT_TRUE(chosen.returned) << c.what;
    EXPECT_EQ(chosen.drive, c.drive) << c.what;
    EXPECT_EQ(chosen.treeEnd, c.treeEnd) << c.what;
    EXPECT_EQ(tree::TreePaths[2], c.secondPath) << c.what;
    EXPECT_TRUE(testsupport::TakeRaised().empty()) << c.what;
    platform::ShutdownBackend();
  }
}

TEST_F(DriveMenuTest, TheMenuAndItsPointer) {
  const Chosen chosen = Choose("snap menu\nkey Up Enter\nsnap other\ntype q\n");
  EXPECT_EQ(chosen.drive, "");
  const testsupport::Snapshot menu = Snap("menu");
  EXPECT_EQ(menu.Text(9, 31, 18), " ╔══════════════╗ ");
  EXPECT_EQ(menu.Text(10, 34, 11), " Drive Menu");
  EXPECT_EQ(menu.Text(12, 35, 10), " A: Drive ");
  EXPECT_EQ(menu.Text(15, 35, 10), " Other:   ");
  EXPECT_EQ(menu.Text(17, 34, 12), "(ESC)   Quit");
  EXPECT_EQ(menu.Text(18, 31, 18), " ╚══════════════╝ ");
  const testsupport::Snapshot other = Snap("other");
  EXPECT_EQ(other.Text(15, 34, 1), "►");
  EXPECT_EQ(other.Attr(15, 34), ui::ValueColor);
  EXPECT_EQ(other.Text(15, 43, 1), "▓") << "the one-letter field after \"Other:\"";
  EXPECT_EQ(other.Attr(15, 43), 0x8F);
  EXPECT_EQ(other.Text(15, 44, 1), " ");

  const Chosen esc = Choose("key Down\nkey Esc\n");
  EXPECT_EQ(esc.drive, "");
  // Read from the live screen, which gives the pointer as its code page byte, where a snapshot
  // gives it as UTF-8.
  EXPECT_EQ(uitest::Chars(13, 34, 1), "\x10") << "the pointer stays beside the last highlighted item";
  EXPECT_EQ(uitest::Attr(13, 34), ui::ValueColor);
}

TEST_F(DriveMenuTest, ADriveThatIsNotReadyAndAbort) {
  // Marks entry 2, so that a load started in spite of the failed drive check would show.
  tree::TreePaths[2] = "\\KEPT";
  ui::OpStatus = ui::OpState::kGuarded;
  const Chosen chosen = Choose("key Enter\nwait Disk drive not ready\nkey a\n");
  EXPECT_TRUE(chosen.returned);
  EXPECT_EQ(ui::OpStatus, ui::OpState::kAborted) << "the caller gives up";
  EXPECT_EQ(chosen.treeEnd, -1);
  EXPECT_EQ(tree::TreePaths[2], "\\KEPT");
}

}  // namespace
