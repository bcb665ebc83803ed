/*
 * Runs File Maintenance, Create Directory and Update Directory Tree from the main menu, with a
 * second drive D: beside C:. The fixture writes a small tree to disk and the two tree files that
 * describe it, a script drives the module, and the tests then compare snapshots or the tree files
 * left behind. The tree files leave out C:\HOME, which does exist on disk, so its appearance
 * afterwards shows that the disk was really scanned.
 */
#include <gtest/gtest.h>

#include <string>

#include "screen/ShellScenario.h"

namespace {

using shelltest::Cells;
using shelltest::ExpectCells;

class FileMaintenanceScreen : public shelltest::ShellScenario {
 protected:
  FileMaintenanceScreen() {
    WriteConfig(shelltest::kColourConfig);
    scratch_.MakeDir("C/DOS/UTIL");
    scratch_.MakeDir("D");
    scratch_.Write("C/HOME/CDIRTREE.001", "C:\\DOS\r\nC:\\DOS\\UTIL\r\n");
    // Only DOS needs its literal split, as its D would be read as part of the hex escape; the U of
    // UTIL is no hex digit.
    scratch_.Write("C/HOME/CDIRTREE.002", "ROOT\xC4\xBF\r\n     \xC3\xC4" "DOS\r\n     \xB3   \xC0\xC4UTIL\r\n");
  }
  testsupport::RunResult RunWithD(const std::string& script) {
    return Run(script, "ZU", {"--drive", "D=" + scratch_ / "D"});
  }
};

// From ROOT in row 5 two Downs reach UTIL in row 7, a directory with no files, so Enter there
// leads to the message instead of a list.
TEST_F(FileMaintenanceScreen, DriveBoxBrowserAndBackOut) {
  const auto result = RunWithD(
      "key Down Enter\nsnap drives\nkey Down Down Enter\nwait Your Choice\nsnap tree\nkey Down Down Enter\n"
      "wait File List Not Found.\nsnap empty\nkey Enter\nwait Your Choice\nsnap again\nkey Esc\nwait Drive Menu\nsnap back\nkey Esc\nwait DOS/Disk Utility\nsnap menu\n"
      "key Esc\n");
  EXPECT_EQ(result.status, 0) << result.err;

  const testsupport::Snapshot drives = Snap("drives");
  ExpectCells(drives, {15, 5, "╔══════════════════╗", 0x09}, "drive box");
  ExpectCells(drives, {16, 7, "Choose Drive for", 0x0E});
  ExpectCells(drives, {17, 7, "File Maintenance", 0x0E});
  // The box covers columns 5 to 24, and its shadow lies two columns to the right, 7 to 26, in the
  // row below it.
  ExpectCells(drives, {19, 7, "░░░░░░░░░░░░░░░░░░░░", 0x01}, "its shadow");
  ExpectCells(drives, {12, 35, " A: Drive ", 0x70}, "the drive menu");
  ExpectCells(drives, {6, 27, "►", 0x0A}, "the main menu's chosen item stays marked");

  const testsupport::Snapshot tree = Snap("tree");
  ExpectCells(tree, {5, 2, "ROOT─┐", 0x70});
  ExpectCells(tree, {7, 2, "     │   └─UTIL", 0x03});
  ExpectCells(tree, {23, 16, "C:\\", 0x0E});
  // Enter on an empty directory: why there is no list, held until a key.
  const testsupport::Snapshot empty = Snap("empty");
  // Each line is compared over all 80 columns (23 characters and 57 blanks here), so remains of
  // the tree screen would fail the test.
  EXPECT_EQ(empty.Text(1, 1, 80), "Reading disk file list." + std::string(57, ' '));
  EXPECT_EQ(empty.Text(2, 1, 80), "File List Not Found." + std::string(60, ' '));
  EXPECT_EQ(empty.Text(3, 1, 80), "No file matches *.*." + std::string(60, ' '));
  EXPECT_EQ(empty.Text(4, 1, 80), std::string(80, ' '));
  // After the key the tree is loaded again and the browser starts over at the root.
  ExpectCells(Snap("again"), {5, 2, "ROOT─┐", 0x70});
  ExpectCells(Snap("back"), {16, 7, "Choose Drive for", 0x0E});
  // Column 24 of row 2 is where the main menu's box begins, so shading here also shows that the
  // main menu is not up yet.
  EXPECT_EQ(Snap("back").Text(2, 24, 5), "░░░░░") << "the backdrop painted again under the drive box";
  ExpectCells(Snap("menu"), {5, 28, " Format Diskettes...... ", 0x70});
}

TEST_F(FileMaintenanceScreen, ADriveWithoutSubdirectoriesGoesBackToTheDriveMenu) {
  scratch_.Write("D/ONLY.TXT", "no directories here");
  const auto result = RunWithD(
      "key Down Enter\nkey Up Enter\ntype d\nwait Path: D:\\\nsnap list\nkey Esc\nwait Drive Menu\nsnap back\n"
      "key Esc\nkey Esc\n");
  EXPECT_EQ(result.status, 0) << result.err;
  // The browser returns the root at once: its file list is shown.
  ExpectCells(Snap("list"), {8, 6, "ONLY", 0x70});
  const testsupport::Snapshot back = Snap("back");
  ExpectCells(back, {16, 7, "Choose Drive for", 0x0E});
  EXPECT_EQ(back.Text(2, 1, 20), "░░░░░░░░░░░░░░░░░░░░") << "no browser was shown";
  EXPECT_EQ(scratch_.Read("C/HOME/DIRFILE1.DAT"), "");
}

// The name typed in small letters is stored as GAMES and sorted between DOS and HOME. HOME joins
// the list too, since the tree is read from the disk again and not just extended by the new name.
TEST_F(FileMaintenanceScreen, CreateDirectoryFromTheMainMenu) {
  const auto result = RunWithD(
      "key Down Down Down Enter\nsnap box\nkey Down Down Enter\ntype games\nkey Enter y\nwait DOS/Disk Utility\n"
      "key Esc\n");
  EXPECT_EQ(result.status, 0) << result.err;
  ExpectCells(Snap("box"), {16, 7, "Choose Drive to", 0x0E});
  ExpectCells(Snap("box"), {17, 7, "Create Directory", 0x0E});
  EXPECT_EQ(scratch_.Read("C/HOME/CDIRTREE.001"), "C:\\DOS\r\nC:\\DOS\\UTIL\r\nC:\\GAMES\r\nC:\\HOME\r\n");
  // UTIL, the last entry beneath DOS, gets the corner └, while HOME keeps the branch ├ although it
  // ends the top level.
  EXPECT_EQ(scratch_.Read("C/HOME/CDIRTREE.002"),
            "ROOT\xC4\xBF\r\n     \xC3\xC4" "DOS\r\n     \xB3   \xC0\xC4UTIL\r\n     \xC3\xC4GAMES\r\n     \xC3\xC4HOME\r\n");
}

// Up from item 1 wraps to item 6, Update Directory Tree. The directory is made after the fixture
// wrote its tree files, so only a new scan can find it; its leading dot does not fit an 8.3 name,
// hence the alias HIDDEN~1.
TEST_F(FileMaintenanceScreen, UpdateDirectoryTreeFromTheMainMenu) {
  scratch_.MakeDir("C/.hidden");
  const auto result = RunWithD("key Up Enter\nwait DOS/Disk Utility\nkey Esc\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(scratch_.Read("C/HOME/CDIRTREE.001"), "C:\\DOS\r\nC:\\DOS\\UTIL\r\nC:\\HIDDEN~1\r\nC:\\HOME\r\n");
  EXPECT_EQ(scratch_.Read("C/HOME/CDIRTREE.002"), "ROOT\xC4\xBF\r\n     \xC3\xC4" "DOS\r\n     \xB3   \xC0\xC4UTIL\r\n"
                                                  "     \xC3\xC4HIDDEN~1\r\n     \xC3\xC4HOME\r\n");
}

}  // namespace
