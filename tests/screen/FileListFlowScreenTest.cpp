// File Maintenance from the main menu to the file list and back, with a copy to a diskette.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <string>

#include "screen/ShellScenario.h"

namespace {

using shelltest::ExpectCells;

// The fixture lays out C:\DOCS with three files, an empty host folder to serve as A:, and tree
// files written by hand, so the browser can show a tree with no scan run first. The contents
// differ from file to file, so a copy can be traced to its source.
class FileListFlowScreen : public shelltest::ShellScenario {
 protected:
  FileListFlowScreen() {
    WriteConfig(shelltest::kColourConfig);
    scratch_.Write("C/DOCS/A.TXT", "first file");
    scratch_.Write("C/DOCS/B.TXT", "second file");
    scratch_.Write("C/DOCS/C.TXT", "not marked");
    scratch_.MakeDir("A");
    // An even second: directory times keep two-second steps.
    const utimbuf times{1104660450, 1104660450};
    // Access and modification time both go to this fixed moment, long before the test runs, so a
    // copy that merely got the current time cannot match it.
    utime((scratch_ / "C/DOCS/A.TXT").c_str(), &times);
    scratch_.Write("C/HOME/CDIRTREE.001", "C:\\DOCS\r\n");
    // The literal is split before DOCS because D is a hex digit: unsplit, the escape \xC4 would
    // swallow it. In code page 437 the bytes draw ─┐ after ROOT and ├─ before DOCS.
    scratch_.Write("C/HOME/CDIRTREE.002", "ROOT\xC4\xBF\r\n     \xC3\xC4" "DOCS\r\n");
  }
  // The / binds tighter than +, so the option reads A=, then the host path of the folder, then the
  // size.
  testsupport::RunResult RunWithA(const std::string& script) {
    return Run(script, "ZU", {"--drive", "A=" + scratch_ / "A" + ",size=360K"});
  }
  // A file that cannot be read gives 0. The source's time is set and not 0, so a missing copy
  // fails the comparison instead of matching it.
  static std::time_t MTime(const std::string& host) {
    struct stat st {};
    return stat(host.c_str(), &st) == 0 ? st.st_mtime : 0;
  }
};

// Space marks the file under the cursor and steps down, so two of them mark A.TXT and B.TXT and
// leave the cursor on C.TXT. Each snap follows a wait for text of the screen it is meant to catch.
TEST_F(FileListFlowScreen, BrowserToListCopyToADisketteAndBackToTheMainMenu) {
  const auto result = RunWithA(
      "key Down Enter\n"             // File Maintenance
      "key Down Down Enter\n"        // drive C:
      "wait Your Choice\n"
      "key Down Enter\n"             // C:\DOCS
      "wait Path: C:\\DOCS\n"
      "snap list\n"
      "key Space Space c\n"          // mark A.TXT and B.TXT, Copy
      "wait Choose Target Drive\n"
      "snap drives\n"
      "key Enter\n"                  // A: has no subdirectories: its root at once
      "wait Command:\n"
      "snap options\n"
      "key c\n"
      "wait Path: C:\\DOCS\n"
      "snap after\n"
      "key Esc\n"                    // the list is left: the tree again
      "wait Your Choice\n"
      "snap tree\n"
      "key Esc\n"
      "wait Drive Menu\n"
      "key Esc\n"
      "wait DOS/Disk Utility\n"
      "key Esc\n");
  EXPECT_EQ(result.status, 0) << result.err;

  const testsupport::Snapshot list = Snap("list");
  ExpectCells(list, {1, 4, "Path: ", 0x07});
  ExpectCells(list, {1, 10, "C:\\DOCS", 0x0E});
  // The files stand in rows 8 to 10 in name order, and 0x70, black on grey, is the cursor's bar,
  // here on the first of them.
  ExpectCells(list, {8, 6, "A", 0x70});
  // The size column shows 10, the length of "not marked".
  ExpectCells(list, {10, 6, "C        TXT      10", 0x07});
  ExpectCells(Snap("drives"), {3, 20, "Choose Target Drive", 0x0E});
  // The bar is on A: when the menu opens, which is why a bare Enter in the script picks the
  // diskette.
  ExpectCells(Snap("drives"), {11, 35, " A: Drive ", 0x70});
  const testsupport::Snapshot options = Snap("options");
  ExpectCells(options, {4, 15, "C:\\DOCS", 0x0C});
  ExpectCells(options, {5, 15, "A:\\", 0x0C});
  const testsupport::Snapshot after = Snap("after");
  ExpectCells(after, {8, 4, "*", 0x0E}, "marks kept after Copy");
  ExpectCells(after, {9, 4, "*", 0x0E});
  // Row 21 holds the counts: the number of marked files ends at column 35, the number of listed
  // files at column 6.
  ExpectCells(after, {21, 33, "  2", 0x0E});
  ExpectCells(Snap("tree"), {5, 2, "ROOT─┐", 0x70}, "the tree of C: again, not the copy's target");
  ExpectCells(Snap("tree"), {6, 2, "     ├─DOCS", 0x03});

  EXPECT_EQ(scratch_.Read("A/A.TXT"), "first file");
  EXPECT_EQ(scratch_.Read("A/B.TXT"), "second file");
  // C.TXT was under the cursor when Copy was chosen but had no mark: with marks set, the marks
  // decide and not the cursor.
  EXPECT_FALSE(std::filesystem::exists(scratch_ / "A/C.TXT"));
  EXPECT_EQ(MTime(scratch_ / "A/A.TXT"), MTime(scratch_ / "C/DOCS/A.TXT"));
}

// In the target menu the bar starts on A:, so Up wraps round to the last entry, Other:, which asks
// for a letter. The first round types q and the second a.
TEST_F(FileListFlowScreen, ATargetDriveTypedUnderOther) {
  const auto result = RunWithA(
      "key Down Enter\nkey Down Down Enter\nwait Your Choice\nkey Down Enter\nwait Path: C:\\DOCS\n"
      // A letter of no drive: nothing is copied, the list comes back with its mark.
      "key Space c\nwait Choose Target Drive\nkey Up Enter\ntype q\nwait Path: C:\\DOCS\nsnap nodrive\n"
      // "a": its root at once, the options.
      "key c\nwait Choose Target Drive\nkey Up Enter\nsnap other\ntype a\nwait Command:\nkey v\nwait Copy this file\n"
      "snap question\nkey y\nwait Path: C:\\DOCS\nkey Esc\nwait Your Choice\nkey Esc\nwait Drive Menu\nkey Esc\n"
      "wait DOS/Disk Utility\nkey Esc\n");
  EXPECT_EQ(result.status, 0) << result.err;
  // The mark on A.TXT outlives the refused drive, so the second round presses c without marking
  // again.
  ExpectCells(Snap("nodrive"), {8, 4, "*", 0x0E});
  // Nine cells from column 35 end at column 43, where the block stands for the letter to be typed.
  EXPECT_EQ(Snap("other").Text(14, 35, 9), " Other: ▓") << "the letter's field at row 14, column 43";
  ExpectCells(Snap("question"), {21, 2, "Copy this file (", 0x07});
  // "Copy this file (" is 16 cells long from column 2, so the Y of the answer falls on column 18.
  ExpectCells(Snap("question"), {21, 18, "Y", 0x0C});
  EXPECT_EQ(scratch_.Read("A/A.TXT"), "first file");
  EXPECT_FALSE(std::filesystem::exists(scratch_ / "A/B.TXT"));
}

// Here the cursor is moved before anything is marked: the first click steps to B.TXT and the
// second marks it, so B.TXT alone must reach A:.
TEST_F(FileListFlowScreen, TheMouseMarksCopiesAndLeaves) {
  const auto result = RunWithA(
      "key Down Enter\nkey Down Down Enter\nwait Your Choice\nkey Down Enter\nwait Path: C:\\DOCS\n"
      "click 5 10\nsnap down\nclick 5 20\nsnap marked\nclick 3 11\nwait Choose Target Drive\nkey Enter\n"
      "wait Command:\nclick 12 30\nwait Path: C:\\DOCS\nclick 3 5\nwait Your Choice\nkey Esc\nwait Drive Menu\n"
      "key Esc\nwait DOS/Disk Utility\nkey Esc\n");
  EXPECT_EQ(result.status, 0) << result.err;
  ExpectCells(Snap("down"), {9, 6, "B", 0x70}, "a click on (Dn) moves the cursor once");
  ExpectCells(Snap("marked"), {9, 4, "*", 0x0E});
  // Marking by mouse also steps the cursor on, from B to C, just as Space does.
  ExpectCells(Snap("marked"), {10, 6, "C", 0x70});
  EXPECT_EQ(scratch_.Read("A/B.TXT"), "second file");
  EXPECT_FALSE(std::filesystem::exists(scratch_ / "A/A.TXT"));
}

// With B.* one file of the three is listed. Esc goes back to the tree, and entering the same
// directory again must count 3, so the filter does not last beyond one visit.
TEST_F(FileListFlowScreen, TheFilterIsBackToAllFilesOnTheNextEntry) {
  const auto result = RunWithA(
      "key Down Enter\nkey Down Down Enter\nwait Your Choice\nkey Down Enter\nwait Path: C:\\DOCS\n"
      "key q\ntype B.*\nkey Enter\nwait Path: C:\\DOCS\nsnap filtered\nkey Esc\nwait Your Choice\n"
      "key Down Enter\nwait Path: C:\\DOCS\nsnap again\nkey Esc\nwait Your Choice\nkey Esc\nwait Drive Menu\n"
      "key Esc\nwait DOS/Disk Utility\nkey Esc\n");
  EXPECT_EQ(result.status, 0) << result.err;
  ExpectCells(Snap("filtered"), {21, 4, "  1", 0x0E});
  ExpectCells(Snap("again"), {21, 4, "  3", 0x0E});
}

}  // namespace
