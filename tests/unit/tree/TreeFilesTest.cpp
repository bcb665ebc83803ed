/*
 * Checks the way from a list of directories to the loaded tree tables: a list file is drawn into a
 * display file, and both are then read into TreePaths and TreeLines. For C: the pair is
 * CDIRTREE.001 and CDIRTREE.002 in the home directory, while a scan of a drive leaves its list in
 * DIRFILE1.DAT. The tests write or scan the input, call one step or several in that order, and
 * compare files, tables and screen. Errors raised on the way are collected and taken with
 * TakeRaised, which most tests expect to be empty. treeEnd is one past the last filled entry, with
 * the root as entry 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TreeFixture.h"
#include "platform/kernel/DosKernel.h"
#include "rt/TextFiles.h"
#include "shell/ErrorTrap.h"
#include "tree/TreeFiles.h"
#include "tree/TreeLine.h"
#include "tree/TreeTables.h"
#include "tree/UpdateDirectoryTree.h"
#include "ui/ColorScheme.h"

namespace {

using testsupport::TakeRaised;
using tree::TreeLines;
using tree::TreePaths;

// The two bytes after ROOT are the code page 437 characters for a line and a corner.
const std::string kRoot = "ROOT\xC4\xBF";
const std::string kFive(5, ' ');

// The Part's example tree: \DOS, \DOS\UTIL, \DOS\UTIL\TEMP, \WORD.
const std::string kExampleList = "C:\\DOS\r\nC:\\DOS\\UTIL\r\nC:\\DOS\\UTIL\\TEMP\r\nC:\\WORD\r\n";
// The literals are split after \xC4 because a hex escape takes in every hex digit that follows:
// joined to DOS, it would swallow the D.
const std::string kExampleDisplay = kRoot + "\r\n" + kFive + "\xC3\xC4" "DOS\r\n" + kFive + "\xB3" "   \xC0\xC4" "UTIL\r\n" +
                                    kFive + "\xB3" "        \xC0\xC4" "TEMP\r\n" + kFive + "\xC3\xC4" "WORD\r\n";

class TreeFilesTest : public treetest::TreeFixture {};

TEST_F(TreeFilesTest, ConvertTreeListWritesTheDrawnTree) {
  WriteHome("CDIRTREE.001", kExampleList);
  tree::ConvertTreeList();
  EXPECT_EQ(ReadHome("CDIRTREE.002"), kExampleDisplay);
  EXPECT_TRUE(TakeRaised().empty());
}

// The last case also shows that a line may end in LF alone, that the final line needs no line end,
// and that a path without a backslash loses its first character, so DOS is drawn as OS.
TEST_F(TreeFilesTest, ConvertTreeListStopsAtTheFirstEmptyLine) {
  const struct {
    const char* what;
    std::string list;
    std::string display;
  } cases[] = {
      {"first line empty", "\r\nC:\\DOS\r\n", kRoot + "\r\n"},
      {"an empty file", "", kRoot + "\r\n"},
      {"lines after the empty line", "C:\\DOS\r\n\r\nC:\\WORD\r\nC:\\X\r\n", kRoot + "\r\n" + kFive + "\xC3\xC4" "DOS\r\n"},
      {"a line without a backslash, LF ends", "DOS\nC:\\X", kRoot + "\r\n" + kFive + "\xC3\xC4" "OS\r\n" + kFive + "\xC3\xC4" "X\r\n"},
  };
  for (const auto& c : cases) {
    WriteHome("CDIRTREE.001", c.list);
    tree::ConvertTreeList();
    EXPECT_EQ(ReadHome("CDIRTREE.002"), c.display) << c.what;
  }
  EXPECT_TRUE(TakeRaised().empty());
}

TEST_F(TreeFilesTest, ConvertTreeListWithoutAListReportsAndKeepsTheDrawnTree) {
  WriteHome("CDIRTREE.002", kExampleDisplay);
  tree::ConvertTreeList();
  EXPECT_EQ(TakeRaised(), std::vector<int>{53});
  // The old drawing survives only if the list is opened before the display file is emptied for
  // writing.
  EXPECT_EQ(ReadHome("CDIRTREE.002"), kExampleDisplay);
}

TEST_F(TreeFilesTest, LoadTreeFilesFillsBothTables) {
  WriteHome("CDIRTREE.001", kExampleList);
  WriteHome("CDIRTREE.002", kExampleDisplay);
  // Entry 6 is the first one past the five that get loaded; stale text there shows whether the
  // loader writes or clears beyond its end.
  TreePaths[6] = "stale path";
  TreeLines[6] = "stale line";
  rt::Locate(2, 1);
  rt::Print("Reading File List.   Please Wait !!");
  int treeEnd = 0;
  tree::LoadTreeFiles("C:", treeEnd);
  EXPECT_EQ(treeEnd, 6);
  const std::vector<std::string> paths = {"", "C:", "\\DOS", "\\DOS\\UTIL", "\\DOS\\UTIL\\TEMP", "\\WORD", "stale path"};
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(TreePaths[i], paths[i]) << i;
  EXPECT_EQ(TreeLines[0], "");
  EXPECT_EQ(TreeLines[1], kRoot);
  EXPECT_EQ(TreeLines[4], kFive + "\xB3" "        \xC0\xC4" "TEMP");
  EXPECT_EQ(TreeLines[6], "stale line") << "entries past TreeEnd - 1 are left alone";
  // The message printed above must be gone: columns 1 to 40 of rows 2 and 3 are blanked, and
  // column 41 still has the backdrop.
  EXPECT_EQ(uitest::Chars(2, 1, 41), std::string(40, ' ') + "\xB0");
  EXPECT_EQ(uitest::Chars(3, 1, 41), std::string(40, ' ') + "\xB0");
  EXPECT_TRUE(TakeRaised().empty());
}

// The drawn lines decide treeEnd: four of them, one empty, give 5. The list stops at its own empty
// line and cannot shorten the tree.
TEST_F(TreeFilesTest, LoadTreeFilesCountsDisplayLines) {
  // More drawn lines than listed paths: the extra entries have empty paths.
  WriteHome("CDIRTREE.001", "C:\\DOS\r\n\r\nC:\\LATER\r\n");
  WriteHome("CDIRTREE.002", kRoot + "\r\nA\r\n\r\nC\r\n");
  int treeEnd = 0;
  tree::LoadTreeFiles("C:", treeEnd);
  EXPECT_EQ(treeEnd, 5);
  EXPECT_EQ(TreePaths[2], "\\DOS");
  EXPECT_EQ(TreePaths[3], "") << "the empty line ends the list";
  EXPECT_EQ(TreePaths[4], "") << "nothing after the empty line is read";
  EXPECT_EQ(TreeLines[3], "") << "empty drawn lines are taken";
  EXPECT_EQ(TreeLines[4], "C");
}

// An empty first line leaves the root as the only drawn line, so treeEnd is 2.
TEST_F(TreeFilesTest, LoadTreeFilesWithFirstListLineEmptyGivesNoSubdirectories) {
  WriteHome("CDIRTREE.001", "\r\nC:\\DOS\r\n");
  tree::ConvertTreeList();
  int treeEnd = 0;
  tree::LoadTreeFiles("C:", treeEnd);
  EXPECT_EQ(treeEnd, 2);
  EXPECT_EQ(TreeLines[1], kRoot);
}

TEST_F(TreeFilesTest, LoadersNeverWritePastEntry400) {
  std::string list, display = kRoot + "\r\n";
  for (int i = 1; i <= 10000; ++i) {
    list += "C:\\D" + std::to_string(i) + "\r\n";
    display += "line " + std::to_string(i) + "\r\n";
  }
  WriteHome("CDIRTREE.001", list);
  WriteHome("CDIRTREE.002", display);
  int treeEnd = 0;
  tree::LoadTreeFiles("C:", treeEnd);
  // Entry 1 holds the root, so 399 directories fill entries 2 to 400 and the rest of the 10000 are
  // dropped.
  EXPECT_EQ(treeEnd, 401);
  EXPECT_EQ(TreePaths[400], "\\D399");
  EXPECT_EQ(TreeLines[400], "line 399");
  EXPECT_TRUE(TakeRaised().empty());

  tree::ConvertTreeList();  // the whole list drawn: the file itself has no limit
  const std::string drawn = ReadHome("CDIRTREE.002");
  // One line for each of the 10000 directories and one for the root.
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '\n'), 10001);
}

TEST_F(TreeFilesTest, BinaryAndLongLinesLoadAsTheyAre) {
  std::string binary;
  // As 37 is odd, i * 37 runs through all 256 byte values. 0x1A is replaced by 0 because DOS text
  // files end at that byte, which would hide what follows.
  for (int i = 0; i < 3000; ++i) binary += static_cast<char>((i * 37) % 256 == 0x1A ? 0 : (i * 37) % 256);
  const std::string longLine = "C:\\" + std::string(2000, 'X');
  WriteHome("CDIRTREE.001", longLine + "\r\n" + binary);
  WriteHome("CDIRTREE.002", kRoot + "\r\n" + std::string(2000, '\xDB') + "\r\n" + binary);
  int treeEnd = 0;
  tree::LoadTreeFiles("C:", treeEnd);
  // The binary part contains CR and LF bytes, which split it into further lines, so only the
  // bounds of treeEnd are checked.
  EXPECT_GE(treeEnd, 3);
  EXPECT_LE(treeEnd, 401);
  EXPECT_EQ(TreePaths[2], "\\" + std::string(2000, 'X'));
  EXPECT_EQ(TreeLines[2], std::string(2000, '\xDB'));
  tree::ConvertTreeList();
  // The root line with its CR and LF is 8 bytes, and the five blanks and the branch are 7 more
  // before the name.
  EXPECT_EQ(ReadHome("CDIRTREE.002").substr(0, 8 + 7 + 2000), kRoot + "\r\n" + kFive + "\xC3\xC4" + std::string(2000, 'X'));
}

TEST_F(TreeFilesTest, LoadTreeFilesWithoutFilesReportsAndEnds) {
  int treeEnd = 0;
  tree::LoadTreeFiles("C:", treeEnd);
  // One error for each file: the first failure does not keep the loader from trying the second.
  EXPECT_EQ(TakeRaised(), (std::vector<int>{53, 53}));
  EXPECT_EQ(treeEnd, 1) << "no drawn line read, not even the root's";
  EXPECT_EQ(TreePaths[1], "C:");
}

// The scanner itself, started through the command interpreter.
TEST_F(TreeFilesTest, ScanDriveTreeDrawsTheScannedDrive) {
  // Created out of order on purpose of the check below: the scan has to list names sorted, with
  // BIN before UTIL and each directory followed by what it contains.
  for (const char* dir : {"D/GAMES", "D/DOS/UTIL", "D/DOS/BIN"}) scratch_.MakeDir(dir);
  int treeEnd = 0;
  tree::ScanDriveTree("D:", treeEnd);
  EXPECT_TRUE(TakeRaised().empty());
  ASSERT_EQ(treeEnd, 6);
  const std::vector<std::string> paths = {"D:", "\\DOS", "\\DOS\\BIN", "\\DOS\\UTIL", "\\GAMES"};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(TreePaths[i], paths[i - 1]) << i;
    // Entry 1 is special: its path is the bare drive, but its line is the fixed root line and not
    // a drawn path.
    EXPECT_EQ(TreeLines[i], i == 1 ? kRoot : tree::DrawTreeLine(paths[i - 1])) << i;
  }
  EXPECT_EQ(ReadHome("DIRFILE1.DAT"), "D:\\DOS\r\nD:\\DOS\\BIN\r\nD:\\DOS\\UTIL\r\nD:\\GAMES\r\n");
  // The scan runs from the home directory and must leave it current, since the tree files are
  // looked for there.
  EXPECT_EQ(platform::drives::CurrentDirectoryOf(treetest::kC), "HOME");
  EXPECT_EQ(uitest::Chars(1, 1, 24), "Working.  Please Wait !!");
  EXPECT_EQ(uitest::Chars(2, 2, 20), "  Reading Directory ");
}

TEST_F(TreeFilesTest, ScanDriveTreeOfADriveWithoutSubdirectories) {
  scratch_.Write("D/FILE.TXT", "x");
  // An old list must be emptied by a scan that finds nothing, or its directories would be loaded
  // for this drive.
  WriteHome("DIRFILE1.DAT", "D:\\OLD\r\n");
  int treeEnd = 0;
  tree::ScanDriveTree("D:", treeEnd);
  EXPECT_EQ(treeEnd, 2);
  EXPECT_EQ(ReadHome("DIRFILE1.DAT"), "");
}

TEST_F(TreeFilesTest, ScanDriveTreeAbortedAtTheDriveCheckLeavesEverything) {
  rt::SetErrorHandler(shell::ErrorTrap);
  WriteHome("DIRFILE1.DAT", "A:\\STALE\r\n");
  TreePaths[1] = "C:";
  TreePaths[2] = "\\KEPT";
  TreeLines[2] = "kept";
  int treeEnd = 3;
  // Queued beforehand because no script runs here: x is ignored, r tries the drive again and
  // fails, and a aborts.
  for (const char key : {'x', 'r', 'a'}) platform::keyboard::Push({static_cast<std::uint8_t>(key), 0});
  tree::ScanDriveTree("A:", treeEnd);
  // After an abort the tables and treeEnd still describe the former drive, so a caller learns of
  // it from OpStatus alone.
  EXPECT_EQ(treeEnd, 3);
  EXPECT_EQ(ui::OpStatus, ui::OpState::kAborted);
  EXPECT_EQ(TreePaths[1], "C:");
  EXPECT_EQ(TreePaths[2], "\\KEPT");
  EXPECT_EQ(TreeLines[2], "kept");
  EXPECT_EQ(uitest::Chars(15, 20, 41), " Disk drive not ready.  (A)bort  (R)etry ");
  EXPECT_EQ(ReadHome("DIRFILE1.DAT"), "A:\\STALE\r\n") << "the scanner was not run";
  platform::PcKey left;
  EXPECT_FALSE(platform::keyboard::Poll(left)) << "x, r and a were all taken";
}

TEST_F(TreeFilesTest, ReloadTreeRebuildsTheCFilesOnlyForC) {
  scratch_.MakeDir("C/DOS");
  scratch_.MakeDir("D/WORK");
  int treeEnd = 0;
  tree::ReloadTree("C:\\DOS", "C:", treeEnd);
  // HOME is listed as well because the fixture creates it on C:, which makes two directories and a
  // treeEnd of 4.
  EXPECT_EQ(ReadHome("CDIRTREE.001"), "C:\\DOS\r\nC:\\HOME\r\n");
  EXPECT_EQ(ReadHome("CDIRTREE.002"), kRoot + "\r\n" + kFive + "\xC3\xC4" "DOS\r\n" + kFive + "\xC3\xC4" "HOME\r\n");
  EXPECT_EQ(treeEnd, 4);
  EXPECT_EQ(TreePaths[3], "\\HOME");
  EXPECT_EQ(uitest::Chars(11, 25, 32), "  Updating Directory Tree File. ");
  EXPECT_EQ(uitest::Chars(12, 25, 32), "         Please Wait !!         ");

  // For D: the tables are loaded anew, but the C: files must stay as they were.
  tree::ReloadTree("D:\\WORK", "D:", treeEnd);
  EXPECT_EQ(treeEnd, 3);
  EXPECT_EQ(TreePaths[2], "\\WORK");
  EXPECT_EQ(ReadHome("CDIRTREE.001"), "C:\\DOS\r\nC:\\HOME\r\n");
  EXPECT_TRUE(TakeRaised().empty());
}

}  // namespace

namespace {

class UpdateDirectoryTreeTest : public treetest::TreeFixture {};

TEST_F(UpdateDirectoryTreeTest, RebuildsBothCFilesUnderItsBox) {
  for (const char* dir : {"C/DOS/UTIL/TEMP", "C/WORD", "C/.cache"}) scratch_.MakeDir(dir);
  WriteHome("CDIRTREE.001", "C:\\OLD\r\n");
  WriteHome("CDIRTREE.002", "old\r\n");
  tree::TreePaths[2] = "\\UNTOUCHED";
  tree::UpdateDirectoryTree();
  // The old contents are replaced, and .cache appears under a DOS short name, sorted by that name.
  EXPECT_EQ(ReadHome("CDIRTREE.001"),
            "C:\\CACHE~1\r\nC:\\DOS\r\nC:\\DOS\\UTIL\r\nC:\\DOS\\UTIL\\TEMP\r\nC:\\HOME\r\nC:\\WORD\r\n");
  EXPECT_EQ(ReadHome("CDIRTREE.002"), kRoot + "\r\n" + kFive + "\xC3\xC4" "CACHE~1\r\n" + kFive + "\xC3\xC4" "DOS\r\n" +
                                          kFive + "\xB3" "   \xC0\xC4" "UTIL\r\n" + kFive + "\xB3" "        \xC0\xC4" "TEMP\r\n" +
                                          kFive + "\xC3\xC4" "HOME\r\n" + kFive + "\xC3\xC4" "WORD\r\n");
  EXPECT_EQ(tree::TreePaths[2], "\\UNTOUCHED") << "the tables are not touched";
  EXPECT_TRUE(TakeRaised().empty());

  const int tree = ui::TreeColor, shadow = ui::ShadowColor;
  // The box covers rows 16 to 18 and columns 10 to 70. Its inside is 59 wide, so the text of 45
  // has 7 blanks on either side.
  EXPECT_EQ(uitest::Chars(16, 10, 61), "\xC9" + std::string(59, '\xCD') + "\xBB");
  EXPECT_EQ(uitest::Chars(18, 10, 61), "\xC8" + std::string(59, '\xCD') + "\xBC");
  EXPECT_TRUE(uitest::AttrRun(16, 10, 61, tree));
  EXPECT_EQ(uitest::Chars(17, 18, 45), "Updating Directory Tree File.  Please Wait !!");
  EXPECT_TRUE(uitest::AttrRun(17, 18, 45, ui::PromptColor));
  EXPECT_EQ(uitest::Chars(17, 11, 7), std::string(7, ' '));
  EXPECT_TRUE(uitest::AttrRun(17, 11, 7, tree)) << "the inside blanked in TreeColor";
  // The shadow lies one row down and two columns to the right, in columns 12 to 72. It changes
  // only colours, and 0x09 around it is the fixture's backdrop colour.
  EXPECT_TRUE(uitest::AttrRun(19, 12, 61, shadow));
  EXPECT_EQ(uitest::Chars(19, 12, 61), std::string(61, '\xB0')) << "the shadow keeps the characters";
  EXPECT_TRUE(uitest::AttrRun(17, 71, 2, shadow));
  EXPECT_TRUE(uitest::AttrRun(19, 11, 1, 0x09)) << "left of the shadow";
  EXPECT_TRUE(uitest::AttrRun(19, 73, 1, 0x09)) << "right of the shadow";
  EXPECT_TRUE(uitest::AttrRun(15, 10, 61, 0x09)) << "above the box";
}

}  // namespace
