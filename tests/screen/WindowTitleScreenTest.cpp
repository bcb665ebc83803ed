// The window title names the highlighted entry with the host's own name of its 8.3 alias,
// in the tree browser and the file list; the cells of the screens stay as they are, the
// entry goes from the title when they are left, and --no-title leaves the title alone.

#include <gtest/gtest.h>

#include <string>

#include "screen/ShellScenario.h"

namespace {

using shelltest::ExpectCells;

class WindowTitleScreen : public shelltest::ShellScenario {
 protected:
  WindowTitleScreen() {
    WriteConfig(shelltest::kColourConfig);
    scratch_.Write("C/Downloads/.hidden19", "hidden");
    // The tree files as the scanner writes them: 8.3 paths ("Downloads" is DOWNLO~1).
    scratch_.Write("C/HOME/CDIRTREE.001", "C:\\DOWNLO~1\r\nC:\\HOME\r\n");
    scratch_.Write("C/HOME/CDIRTREE.002", "ROOT\xC4\xBF\r\n     \xC3\xC4" "DOWNLO~1\r\n     \xC0\xC4" "HOME\r\n");
  }
};

const char* const kScript =
    "key Down Enter\n"       // File Maintenance
    "key Down Down Enter\n"  // drive C:
    "wait Your Choice\n"
    "snap root\n"
    "key Down\n"
    "snap folder\n"
    "key Enter\n"
    "wait Path: C:\\DOWNLO~1\n"
    "snap list\n"
    "key Esc\n"
    "wait Your Choice\n"
    "key Esc\n"
    "wait Drive Menu\n"
    "snap menu\n"
    "key Esc\n"
    "key Esc\n";

TEST_F(WindowTitleScreen, TheHighlightedEntrysHostNameIsInTheTitle) {
  const auto result = Run(kScript);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Snap("root").Info("title"), "dosutil - C:\\");
  const testsupport::Snapshot folder = Snap("folder");
  EXPECT_EQ(folder.Info("title"), "dosutil - C:\\DOWNLO~1 = Downloads");
  ExpectCells(folder, {23, 3, "Your Choice: ", 0x07});
  ExpectCells(folder, {23, 16, "C:\\DOWNLO~1", 0x0E});
  EXPECT_EQ(folder.Text(23, 27, 53), std::string(53, ' '));
  const testsupport::Snapshot list = Snap("list");
  EXPECT_EQ(list.Info("title"), "dosutil - C:\\DOWNLO~1\\HIDDEN~1 = .hidden19");
  EXPECT_EQ(list.Text(1, 1, 20), "   Path: C:\\DOWNLO~1");
  EXPECT_EQ(list.Text(8, 1, 14), "1    HIDDEN~1 ") << "the list shows the alias, as before";
  // Left: the title is the program's own again.
  EXPECT_EQ(Snap("menu").Info("title"), "dosutil");
}

TEST_F(WindowTitleScreen, NoTitleLeavesTheTitleAlone) {
  const auto result = Run(kScript, "ZU", {"--no-title"});
  EXPECT_EQ(result.status, 0) << result.err;
  for (const char* name : {"root", "folder", "list", "menu"}) EXPECT_EQ(Snap(name).Info("title"), "") << name;
  EXPECT_EQ(Snap("list").Text(8, 1, 13), "1    HIDDEN~1");
}

}  // namespace
