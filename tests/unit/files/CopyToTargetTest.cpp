// The copy once its target is chosen: the space warning, the options, the run, the
// disk-full prompt and another diskette, errors, and what is left on disk.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "ListFixture.h"
#include "dos/DriveServices.h"
#include "files/CopyMarkedFiles.h"

namespace {

using filestest::Chars;
using filestest::Key;
using filestest::ListScreen;
using filestest::Look;
using filestest::RowText;
using uitest::Attr;
namespace fs = std::filesystem;

// Keyboard polls that find nothing, so that a run's Esc polls between files pass.
void Quiet(std::deque<uitest::Step>& steps, int polls = 20) {
  for (int i = 0; i < polls; ++i) steps.push_back(uitest::Nothing());
}

// All 25 rows as one text, streamed into an expectation so that its failure shows the whole screen
// and not just the row compared.
std::string Screen() {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += RowText(row) + "\n";
  return text;
}

// Source fills the arrays and totals, and Copy hands them to files::CopyToTarget as they stand, so
// Source comes first. A test may change a total between the two. Expectations inside a Look step
// run while the copy is waiting for input, so they see the screen of that moment; those after Copy
// see what is left on disk.
class CopyToTarget : public ListScreen {
 protected:
  // Files of C:\SRC in the list's arrays; `marked` holds the 1-based entries marked.
  void Source(const std::vector<std::pair<std::string, std::size_t>>& files, std::vector<int> marked) {
    // Entry 0 stays empty because the list counts from 1, so 501 entries hold 500 files. Clearing
    // everything here lets a test call Source again without marks or totals from the earlier call.
    names_.assign(501, "");
    marks_.assign(501, "");
    count_ = 0;
    markedBytes_ = 0;
    markedCount_ = 0;
    int day = 1;
    for (const auto& [name, size] : files) {
      File("SRC/" + name, size, 2003, 4, day++, 8, 30, 0);
      names_[static_cast<std::size_t>(++count_)] = name;
    }
    for (const int i : marked) {
      marks_[static_cast<std::size_t>(i)] = "*";
      ++markedCount_;
      // The marks count from 1 but `files` counts from 0, hence i - 1. With sizes 100, 200, 300
      // and marks {1, 3} the totals become 400 bytes and 2 files. A mark must lie between 1 and
      // the number of files; nothing checks it here.
      markedBytes_ += static_cast<std::int64_t>(files[static_cast<std::size_t>(i - 1)].second);
    }
  }
  // Runs one copy from C:\SRC with the given input script. Twenty empty polls are added behind the
  // script, so a test lists only the steps it cares about. The ranOut_ flag is fetched before the
  // input is moved into the backend, because `input` is null afterwards.
  void Copy(const std::string& target, std::deque<uitest::Step> steps, bool mouse = false) {
    Quiet(steps);
    auto input = std::make_unique<uitest::ScriptedInput>(std::move(steps));
    ranOut_ = input->ranOut();
    platform::InstallBackend(std::move(input));
    if (mouse) ui::MouseReset(ui::MousePresent);
    // Set anew for each call, because the call changes it: the first test finds a backslash added
    // at its end. The target is likewise handed over through a member and not as the test's own
    // string.
    listDir_ = "C:\\SRC";
    target_ = target;
    files::CopyToTarget(marks_, names_, count_, listDir_, target_, markedBytes_, markedCount_);
  }
  std::string ReadA(const std::string& relative) const { return scratch_.Read("a/" + relative); }
  bool ExistsA(const std::string& relative) const { return fs::exists(A(relative)); }
  // A file that cannot be found gives 0, so two missing files would have equal dates. A test that
  // compares dates therefore compares the content as well.
  static std::time_t MTime(const std::string& host) {
    struct stat st {};
    return stat(host.c_str(), &st) == 0 ? st.st_mtime : 0;
  }
  // Lists every entry, so a temporary left behind shows up as an extra name. It is sorted because
  // a directory iterator gives no fixed order.
  std::vector<std::string> HostNames(const std::string& dir) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The same index in both arrays means the same file, and "*" in marks_ marks it. count_ is the
  // number of names, marked or not; markedCount_ and markedBytes_ cover the marked ones alone.
  std::vector<std::string> names_, marks_;
  int count_ = 0;
  std::int64_t markedBytes_ = 0;
  int markedCount_ = 0;
  std::string target_;
};

// TWO.TXT lies unmarked between two marked files, which shows that the marks decide and not the
// position. The key x belongs to no option and must leave the box waiting for the c that follows.
TEST_F(CopyToTarget, CopiesTheMarkedFilesWithTheirDatesAndNothingElse) {
  Source({{"ONE.TXT", 100}, {"TWO.TXT", 200}, {"THREE.TXT", 300}}, {1, 3});
  Copy("A:\\", {Look([&] {
                  EXPECT_EQ(RowText(4, 4, 79), "Copy From: C:\\SRC");
                  EXPECT_EQ(RowText(5, 11, 79), "To: A:\\");
                  EXPECT_EQ(Attr(4, 15), 12);
                  EXPECT_EQ(Chars(11, 13, 14), "Bytes Marked: ");
                  EXPECT_EQ(Chars(11, 27, 10), "       400");
                  EXPECT_EQ(RowText(12, 26, 69), "(C)opy all marked files.");
                  EXPECT_EQ(RowText(13, 26, 69), "(V)erify copy, each file.");
                  EXPECT_EQ(RowText(14, 26, 69), "(Q)uit, do not copy files.");
                  EXPECT_EQ(Attr(12, 27), 12);
                }),
                Key('x'), Key('c'), Look([&] {
                  EXPECT_EQ(RowText(8, 3), "File Spec.: ONE.TXT                Total to Copy:  2     Total Copied:  0");
                }),
                uitest::Nothing(), Look([&] {
                  // THREE.TXT is already written at this moment, as row 24 reports it, yet row 8
                  // still counts 1: the figure covers the files finished before the one shown.
                  EXPECT_EQ(RowText(8, 3), "File Spec.: THREE.TXT              Total to Copy:  2     Total Copied:  1");
                  EXPECT_EQ(Chars(10, 1, 72), std::string(70, '=') + ":>");
                  EXPECT_EQ(RowText(12), "     Copying: C:\\SRC\\THREE.TXT");
                  EXPECT_EQ(RowText(13), " --------------------------------------->:  Press (ESC) to Abort.");
                  EXPECT_EQ(RowText(14), "          To: A:\\THREE.TXT");
                  EXPECT_EQ(RowText(16), "              Source file size:  300");
                  // The path is 16 characters behind two blanks, and 46 more blanks make 64, so
                  // the message starts in column 65, the column whose colour is checked next.
                  EXPECT_EQ(RowText(24), "  C:\\SRC\\THREE.TXT" + std::string(46, ' ') + "Copied OK....");
                  EXPECT_EQ(Attr(24, 65), 10);
                })});
  EXPECT_EQ(listDir_, "C:\\SRC\\");
  EXPECT_EQ(ReadA("ONE.TXT"), std::string(100, 'x'));
  EXPECT_EQ(ReadA("THREE.TXT"), std::string(300, 'x'));
  EXPECT_FALSE(ExistsA("TWO.TXT"));
  EXPECT_EQ(MTime(A("ONE.TXT")), MTime(C("SRC/ONE.TXT")));
  EXPECT_EQ(MTime(A("THREE.TXT")), MTime(C("SRC/THREE.TXT")));
  EXPECT_TRUE(testsupport::TakeRaised().empty());
}

// A host disk's free space (a gigabyte and more here) stays inside the options box, in
// full and without the overflow mark.
TEST_F(CopyToTarget, TheOptionsBoxHoldsAHostDisksFreeSpaceInsideItsFrame) {
  Source({{"ONE.TXT", 100}}, {1});
  scratch_.MakeDir("c/DEST");
  const std::int64_t free = dos::DiskFreeBytes("C");
  if (free < 1000000000) GTEST_SKIP() << "the scratch drive's host disk has less than a gigabyte free";
  std::string figure = std::to_string(free);
  // Puts in the thousands commas from the right, so the positions still to come do not shift:
  // 1234567890 is cut at 7, 4 and 1 and becomes 1,234,567,890. Stopping above 0 avoids a comma in
  // front when the digits are a multiple of three.
  for (int at = static_cast<int>(figure.size()) - 3; at > 0; at -= 3) figure.insert(static_cast<std::size_t>(at), ",");
  Copy("C:\\DEST", {Look([&] {
                  const std::string inside = RowText(11, 11, 69);
                  EXPECT_NE(inside.find("Bytes Marked: "), std::string::npos) << inside;
                  EXPECT_NE(inside.find(" 100 "), std::string::npos) << inside;
                  EXPECT_NE(inside.find("Bytes Free: " + std::string(1, ' ')), std::string::npos) << inside;
                  EXPECT_EQ(inside.substr(inside.size() - figure.size()), figure) << inside;
                  EXPECT_EQ(inside.find('%'), std::string::npos) << inside;
                  EXPECT_EQ(Chars(11, 10, 1), "\xBA");
                  EXPECT_EQ(Chars(11, 70, 1), "\xBA") << "the box's right frame";
                  EXPECT_EQ(Chars(10, 70, 1), "\xBB");
                  EXPECT_EQ(RowText(11, 71), "");
                  EXPECT_EQ(RowText(12, 26, 69), "(C)opy all marked files.");
                }),
                Key('q')});
  EXPECT_FALSE(ExistsC("DEST/ONE.TXT"));
}

// The limit itself is tested from both sides: a file of exactly the free bytes goes straight to
// the options box, one byte more brings the warning first. The first run is quit without copying,
// so `free` still holds for the second.
TEST_F(CopyToTarget, TheSpaceWarningOnlyWhenMoreIsMarkedThanIsFree) {
  const std::int64_t free = dos::DiskFreeBytes("A");
  ASSERT_GT(free, 0);
  Source({{"EXACT.BIN", static_cast<std::size_t>(free)}}, {1});
  Copy("A:\\", {Look([&] { EXPECT_EQ(Chars(12, 26, 8), "(C)opy a"); }), Key('q')});
  EXPECT_FALSE(ExistsA("EXACT.BIN"));

  Source({{"MORE.BIN", static_cast<std::size_t>(free + 1)}}, {1});
  Copy("A:\\", {Look([&] {
                  EXPECT_EQ(Chars(11, 3, 14), "Bytes marked: ");
                  EXPECT_NE(RowText(11, 3, 79).find("is greater than available disk space of:"), std::string::npos);
                  EXPECT_EQ(RowText(12, 27, 79), "Continue Anyway (Y/N) ?");
                  EXPECT_EQ(Attr(12, 44), 12);
                  EXPECT_EQ(RowText(16, 5, 79), "continued until all files have been copied.");
                }),
                Key('x'), Key('n')});
  // The run ended before the script and its added polls were used up, so the n was taken as the
  // answer and nothing waited for more input.
  EXPECT_FALSE(*ranOut_);
  EXPECT_FALSE(ExistsA("MORE.BIN"));
}

// A marked total too wide for its field (100,000,000 and more; gigabytes from a host folder)
// is printed whole in the picture's overflow form, and the sentence stays inside the
// frame: it goes on a second row at its last blank that fits, the frame a row taller above
// it; the question and the words below keep their places. Totals that fit keep the one row.
TEST_F(CopyToTarget, TheSpaceWarningKeepsAWideMarkedTotalInsideItsFrame) {
  ASSERT_EQ(dos::DiskFreeBytes("A"), 362496) << "an empty 360K diskette";
  struct Case {
    std::int64_t marked;
    int top;  // the frame's top row
    std::vector<std::string> sentence;
  };
  // The limit follows from the widths. With 99,999,999 the sentence is 14 + 10 + 41 + 11 = 76
  // characters and fills columns 3 to 78. With %100,000,000 it would be 78 and end in column 80,
  // on the frame, so the free figure moves to a second row.
  const Case cases[] = {
      {2000000, 10, {"Bytes marked:  2,000,000 is greater than available disk space of:    362,496"}},
      {99999999, 10, {"Bytes marked: 99,999,999 is greater than available disk space of:    362,496"}},
      {100000000, 9, {"Bytes marked: %100,000,000 is greater than available disk space of:", "362,496"}},
      {3000000000, 9, {"Bytes marked: %3,000,000,000 is greater than available disk space of:", "362,496"}},
      {1073741823500, 9, {"Bytes marked: %1,073,741,823,500 is greater than available disk space of:", "362,496"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    Source({{"ONE.TXT", 100}}, {1});
    // Only the total is raised; the file stays at 100 bytes. This works because the warning uses
    // the total it is given and does not add up the files again, so no gigabytes have to be
    // written.
    markedBytes_ = c.marked;
    // The expectations sit in a step that runs only if the copy asks for input. Without this flag
    // a run that never got there would pass with nothing checked.
    bool looked = false;
    Copy("A:\\", {Look([&] {
                    looked = true;
                    for (int row = 1; row <= 25; ++row) {
                      SCOPED_TRACE(row);
                      if (row < c.top || row > 17) {
                        EXPECT_EQ(RowText(row), "");
                        continue;
                      }
                      // The two characters expected in columns 1 and 80: one pair for the top row,
                      // one for the bottom row 17, one for the rows between.
                      const char* sides = row == c.top ? "\xC9\xBB" : row == 17 ? "\xC8\xBC" : "\xBA\xBA";
                      EXPECT_EQ(Chars(row, 1, 1) + Chars(row, 80, 1), sides);
                      if (row == c.top || row == 17) {
                        EXPECT_EQ(Chars(row, 2, 78), std::string(78, '\xCD'));
                        continue;
                      }
                      EXPECT_EQ(Chars(row, 2, 1), " ");
                      // Counts the rows beneath the frame's top from 0. With top 10 the single
                      // sentence row is row 11; with top 9 the two are rows 10 and 11. Either way
                      // row 12 is free for the question, which is why the rows below are checked
                      // by fixed numbers.
                      const std::size_t line = static_cast<std::size_t>(row - c.top - 1);
                      if (line < c.sentence.size()) {
                        EXPECT_EQ(RowText(row, 3, 79), c.sentence[line]);
                      }
                    }
                    EXPECT_EQ(RowText(12, 2, 79), std::string(25, ' ') + "Continue Anyway (Y/N) ?");
                    EXPECT_EQ(RowText(13, 2, 79), "");
                    EXPECT_EQ(RowText(14, 5, 79),
                              "If you choose to continue, Quorvane will copy all files that will fit on");
                    EXPECT_EQ(RowText(16, 5, 79), "continued until all files have been copied.");
                  }),
                  Key('n')});
    EXPECT_TRUE(looked);
    EXPECT_FALSE(*ranOut_);
    EXPECT_FALSE(ExistsA("ONE.TXT"));
  }
}

// The options box holds the widest marked total the list can give (500 files of 2 GiB
// each) whole and inside its frame.
TEST_F(CopyToTarget, TheOptionsBoxHoldsTheWidestMarkedTotalInsideItsFrame) {
  Source({{"ONE.TXT", 100}}, {1});
  // The factor is made 64 bits wide before multiplying, since the product 1,073,741,823,500 does
  // not fit in 32 bits. Its 17 printed characters make the row expected below 59 long, exactly
  // columns 11 to 69 between the frame's sides.
  markedBytes_ = std::int64_t{500} * 2147483647;
  Copy("A:\\", {Key('y'), Look([&] {
                  EXPECT_EQ(RowText(11, 11, 69), "  Bytes Marked: 1,073,741,823,500 Bytes Free:       362,496");
                  EXPECT_EQ(Chars(11, 10, 1) + Chars(11, 70, 1), "\xBA\xBA");
                  EXPECT_EQ(Chars(10, 10, 1) + Chars(10, 70, 1), "\xC9\xBB");
                  EXPECT_EQ(RowText(11, 71), "");
                  EXPECT_EQ(RowText(12, 26, 69), "(C)opy all marked files.");
                }),
                Key('q')});
  EXPECT_FALSE(*ranOut_);
  EXPECT_FALSE(ExistsA("ONE.TXT"));
}

// The 400,010 bytes marked exceed the 362,496 of an empty 360K diskette, so a y answers the space
// warning first. After FIRST.BIN at most 162,496 bytes remain, too few for SECOND.BIN. Deleting
// FIRST.BIN during the prompt plays the part of a fresh diskette, and Enter must go on with
// SECOND.BIN, not with THIRD.BIN.
TEST_F(CopyToTarget, AFullDisketteAsksForAnotherAndTriesTheSameFileAgain) {
  Source({{"FIRST.BIN", 200000}, {"SECOND.BIN", 200000}, {"THIRD.BIN", 10}}, {1, 2, 3});
  Copy("A:\\", {Key('y'), Key('C'), uitest::Nothing(),
                Look([&] {
                  EXPECT_EQ(RowText(21), " Disk full. Insert another disk and press <ENTER> or (ESC) to Abort.");
                  EXPECT_EQ(Attr(21, 2), 12);
                  EXPECT_EQ(RowText(8, 3).substr(0, 23), "File Spec.: SECOND.BIN ");
                  // A fresh diskette goes in.
                  fs::remove(A("FIRST.BIN"));
                }),
                Key('\r'), uitest::Nothing(),
                Look([&] { EXPECT_NE(RowText(8, 3).find("THIRD.BIN"), std::string::npos); })});
  EXPECT_FALSE(ExistsA("FIRST.BIN"));
  EXPECT_EQ(fs::file_size(A("SECOND.BIN")), 200000u);
  EXPECT_EQ(ReadA("THIRD.BIN"), std::string(10, 'x'));
}

// With no diskette in the drive there is no free space and no size of a whole disk: the
// prompt comes back until one is in, and the same file goes onto it.
TEST_F(CopyToTarget, NoDisketteInTheDriveAsksAgainRatherThanSkippingTheFile) {
  Source({{"FIRST.BIN", 200000}, {"SECOND.BIN", 200000}}, {1, 2});
  const fs::path drive = fs::path(A("FIRST.BIN")).parent_path(), full = drive.string() + "-full";
  const std::string prompt = " Disk full. Insert another disk and press <ENTER> or (ESC) to Abort.";
  Copy("A:\\", {Key('y'), Key('C'), uitest::Nothing(),
                Look([&] {
                  // ASSERT leaves only this step, not the test: if the prompt is missing, the
                  // folder is not renamed under a running copy. Renaming instead of deleting keeps
                  // the first diskette's files for the check at the end.
                  ASSERT_EQ(RowText(21), prompt);
                  fs::rename(drive, full);  // the full diskette out, none in
                }),
                Key('\r'), uitest::Nothing(),
                Look([&] {
                  EXPECT_EQ(RowText(21), prompt);
                  EXPECT_EQ(RowText(8, 3).substr(0, 23), "File Spec.: SECOND.BIN ");
                  fs::create_directory(drive);  // an empty one in
                }),
                Key('\r'), uitest::Nothing()});
  EXPECT_FALSE(*ranOut_);
  EXPECT_EQ(HostNames(full.string()), (std::vector<std::string>{"FIRST.BIN"}));
  EXPECT_EQ(HostNames(drive.string()), (std::vector<std::string>{"SECOND.BIN"}));
  EXPECT_EQ(fs::file_size(A("SECOND.BIN")), 200000u);
}

// A file no diskette of the drive could take is reported once and skipped: asking for
// another diskette would never end.
// What this process holds open beneath a host directory (its descriptors' targets).
int DescriptorsBeneath(const fs::path& directory) {
  // Each entry of /proc/self/fd is a link to what the descriptor has open. The directory itself
  // counts as well as what lies in it, as the test is on the beginning of the path. A descriptor
  // closed during the walk gives an error on reading its link and is passed over.
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = fs::read_symlink(entry.path(), error).string();
    if (!error && target.rfind(directory.string(), 0) == 0) ++count;
  }
  return count;
}

// The run keeps its drives open from file to file, but nothing while it asks: the full
// diskette can be taken out, and the one put in is the one the copy goes on to.
TEST_F(CopyToTarget, NothingIsHeldOpenOnTheDisketteWhileTheDiskFullPromptWaits) {
  Source({{"FIRST.BIN", 200000}, {"SECOND.BIN", 200000}}, {1, 2});
  const fs::path drive = fs::path(A("FIRST.BIN")).parent_path(), full = drive.string() + "-full";
  Copy("A:\\", {Key('y'), Key('C'), uitest::Nothing(),
                Look([&] {
                  ASSERT_EQ(RowText(21), " Disk full. Insert another disk and press <ENTER> or (ESC) to Abort.");
                  // Counted while the prompt waits and before the folder is renamed. An open
                  // directory descriptor follows its folder through a rename, so one kept here
                  // would send SECOND.BIN onto the diskette taken out; the two name lists below
                  // would show it.
                  EXPECT_EQ(DescriptorsBeneath(drive), 0);
                  fs::rename(drive, full);  // the full diskette out, an empty one in
                  fs::create_directory(drive);
                }),
                Key('\r'), uitest::Nothing()});
  EXPECT_EQ(HostNames(full.string()), (std::vector<std::string>{"FIRST.BIN"}));
  EXPECT_EQ(HostNames(drive.string()), (std::vector<std::string>{"SECOND.BIN"}));
  EXPECT_EQ(fs::file_size(A("SECOND.BIN")), 200000u);
}

// The walk's own descriptor is counted too. That is the same on each call, so only the difference
// between two calls means something.
int DescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// A run of many files leaves no descriptor behind: none on either disk, none at all more
// than before (the marks of the temporaries go with their rename).
TEST_F(CopyToTarget, ARunOfAHundredFilesLeavesNoDescriptorOpen) {
  std::vector<std::pair<std::string, std::size_t>> files;
  std::vector<int> marked;
  for (int i = 1; i <= 100; ++i) {
    files.emplace_back("F" + std::to_string(i) + ".TXT", 10);
    marked.push_back(i);
  }
  Source(files, marked);
  const fs::path drive = fs::path(A()).parent_path();
  const int before = DescriptorCount();
  std::deque<uitest::Step> steps{Key('c')};
  // A hundred files need more empty polls than the twenty that Copy adds, as Esc is looked for
  // between files. All the files together are 1,000 bytes, so no disk-full prompt uses up a step.
  Quiet(steps, 300);
  Copy("A:\\", std::move(steps));
  EXPECT_EQ(HostNames(A()).size(), 100u);
  EXPECT_EQ(ReadA("F100.TXT"), std::string(10, 'x'));
  EXPECT_EQ(DescriptorsBeneath(drive), 0);
  EXPECT_EQ(DescriptorsBeneath(fs::path(scratch_ / "c")), 0);
  EXPECT_EQ(DescriptorCount(), before);
}

// 400,000 bytes exceed even an empty diskette's 362,496, so the message differs from the disk-full
// prompt and needs just one key. SMALL.BIN must still arrive, which shows that only the one file
// is given up.
TEST_F(CopyToTarget, AFileLargerThanAWholeDisketteIsSkipped) {
  Source({{"BIG.BIN", 400000}, {"SMALL.BIN", 10}}, {1, 2});
  Copy("A:\\", {Key('y'), Key('C'), uitest::Nothing(),
                Look([&] {
                  EXPECT_EQ(RowText(21),
                            " The file is larger than a whole disk of this drive: not copied.  Press a key.");
                  EXPECT_EQ(Attr(21, 2), 12);
                }),
                Key('\r')});
  EXPECT_FALSE(*ranOut_);
  EXPECT_FALSE(ExistsA("BIG.BIN"));
  EXPECT_EQ(ReadA("SMALL.BIN"), std::string(10, 'x'));
}

TEST_F(CopyToTarget, EscAtTheDiskFullPromptEndsTheRun) {
  Source({{"FIRST.BIN", 200000}, {"SECOND.BIN", 200000}, {"THIRD.BIN", 10}}, {1, 2, 3});
  Copy("A:\\", {Key('Y'), Key('c'), Key('\x1B')});
  EXPECT_FALSE(*ranOut_);
  EXPECT_TRUE(ExistsA("FIRST.BIN"));
  EXPECT_FALSE(ExistsA("SECOND.BIN"));
  // Its 10 bytes would have fitted beside FIRST.BIN, so its absence shows that the run ended and
  // did not merely pass over SECOND.BIN.
  EXPECT_FALSE(ExistsA("THIRD.BIN"));
}

TEST_F(CopyToTarget, AReadOnlyDestinationReports87AndTheRunGoesOnCountingOnlyCopies) {
  Source({{"ONE.TXT", 1}, {"TWO.TXT", 2}, {"THREE.TXT", 3}}, {1, 2, 3});
  scratch_.Write("a/ONE.TXT", "old");
  MakeReadOnly(A("ONE.TXT"));
  Copy("A:\\", {Key('c'), Look([&] {
                  EXPECT_EQ(RowText(19), "  There was an Error !!   87");
                  EXPECT_EQ(Attr(19, 3), 12);
                }),
                Key('\r'), Look([&] { EXPECT_NE(RowText(8, 3).find("ONE.TXT"), std::string::npos); }),
                uitest::Nothing(), Look([&] {
                  EXPECT_NE(RowText(8, 3).find("THREE.TXT"), std::string::npos);
                  // One and not two: TWO.TXT is done by now, while ONE.TXT was refused and does
                  // not count.
                  EXPECT_NE(RowText(8, 3).find("Total Copied:  1"), std::string::npos);
                })});
  EXPECT_EQ(ReadA("ONE.TXT"), "old");
  EXPECT_EQ(ReadA("TWO.TXT"), "xx");
  EXPECT_EQ(ReadA("THREE.TXT"), "xxx");
}

// The x must leave the question standing, and n is taken in either case. A file declined here is
// passed over and the next one is asked about.
TEST_F(CopyToTarget, VerifyModeWithNForEveryFileCopiesNothing) {
  Source({{"ONE.TXT", 1}, {"TWO.TXT", 2}}, {1, 2});
  Copy("A:\\", {Key('v'), Look([&] {
                  EXPECT_EQ(RowText(21, 2), "Copy this file (Y/N) ?");
                  EXPECT_EQ(Attr(21, 18), 12);
                }),
                Key('x'), Key('n'), Look([&] { EXPECT_NE(RowText(8, 3).find("TWO.TXT"), std::string::npos); }),
                Key('N')});
  EXPECT_FALSE(*ranOut_);
  EXPECT_TRUE(HostNames(A()).empty());
}

TEST_F(CopyToTarget, VerifyModeAnsweredByClicks) {
  Source({{"ONE.TXT", 1}, {"TWO.TXT", 2}}, {1, 2});
  std::deque<uitest::Step> steps;
  // The option's text covers columns 26 to 50 of row 13, so column 30 hits it. The question on row
  // 21 starts in column 2 with 16 characters before the Y, which puts Y in column 18 and N in
  // column 20.
  filestest::Click(steps, 13, 30);  // (V)erify
  filestest::Click(steps, 21, 18);  // Y
  filestest::Click(steps, 21, 20);  // N
  Copy("A:\\", std::move(steps), true);
  EXPECT_EQ(ReadA("ONE.TXT"), "x");
  EXPECT_FALSE(ExistsA("TWO.TXT"));
}

TEST_F(CopyToTarget, EscBetweenFilesEndsTheRunAfterTheFileInHand) {
  Source({{"ONE.TXT", 1}, {"TWO.TXT", 2}}, {1, 2});
  Copy("A:\\", {Key('c'), Key('\x1B')});
  EXPECT_TRUE(ExistsA("ONE.TXT"));
  EXPECT_FALSE(ExistsA("TWO.TXT"));
}

// The target is written in small letters on purpose: C:\src and C:\SRC must be seen as one
// directory. Opening the target for writing would otherwise destroy the source, so both its
// content and the folder's names are checked.
TEST_F(CopyToTarget, CopyingOntoItselfIsRefusedBeforeAnythingIsTouched) {
  Source({{"ONE.TXT", 10}}, {1});
  Copy("C:\\src", {Look([&] {
                     EXPECT_NE(RowText(12, 13, 69).find("same directory"), std::string::npos);
                   }),
                   Key('\r')});
  EXPECT_EQ(ReadC("SRC/ONE.TXT"), std::string(10, 'x'));
  EXPECT_EQ(HostNames(C("SRC")), std::vector<std::string>{"ONE.TXT"});
}

TEST_F(CopyToTarget, APathLongerThanTheFieldsIsReportedAndSkipped) {
  // A source directory of 49 characters: LONGNAME.TXT makes a source path of 62, S.TXT one of 55.
  const std::string deep = "DIR00001/DIR00002/DIR00003/DIR00004/DIR00005/D";
  WriteC(deep + "/LONGNAME.TXT", "long");
  WriteC(deep + "/S.TXT", "short");
  // Filled by hand because Source and Copy work only with C:\SRC. For the same reason the script
  // below brings its own empty polls.
  names_.assign(501, "");
  marks_.assign(501, "");
  names_[1] = "LONGNAME.TXT";
  names_[2] = "S.TXT";
  marks_[1] = marks_[2] = "*";
  count_ = 2;
  markedCount_ = 2;
  markedBytes_ = 9;
  platform::InstallBackend(std::make_unique<uitest::ScriptedInput>(std::deque<uitest::Step>{
      Key('c'), Look([&] { EXPECT_EQ(RowText(19), "  There was an Error !!   64") << Screen(); }), Key('\r'),
      uitest::Nothing(), uitest::Nothing(), uitest::Nothing()}));
  listDir_ = "C:\\DIR00001\\DIR00002\\DIR00003\\DIR00004\\DIR00005\\D";
  target_ = "A:\\";
  files::CopyToTarget(marks_, names_, count_, listDir_, target_, markedBytes_, markedCount_);
  EXPECT_EQ(HostNames(A()), std::vector<std::string>{"S.TXT"});
}

// The host path of a DOS path beneath its drive ("C:\\AB\\CD" -> "AB/CD").
std::string HostPart(const std::string& dos) {
  // The first three characters are the drive, colon and backslash; a path of three or fewer names
  // the root and gives an empty text.
  std::string host = dos.size() > 3 ? dos.substr(3) : std::string();
  std::replace(host.begin(), host.end(), '\\', '/');
  return host;
}

// A DOS directory path of exactly `length` characters on a drive ("C:\\AAAAAAAA\\BBBBBBBB\\...",
// a shorter last name to come out even), made beneath the drive's host folder.
std::string DirectoryOfLength(const std::string& hostRoot, char drive, std::size_t length) {
  std::string dos = std::string(1, drive) + ":";
  for (char letter = 'A'; dos.size() < length; ++letter) {
    const std::size_t left = length - dos.size();  // a backslash and at least one letter each
    // Up to 9 left, the last name takes all but its backslash. With 10 left, a name of 8 would
    // leave one character, a backslash without a letter, so it takes 7 and leaves 2. For length
    // 13: 11 left gives 8 letters, then 2 left gives one, C:\AAAAAAAA\B. The length must be at
    // least 4 for every name to have a letter.
    const std::size_t name = left <= 9 ? left - 1 : (left - 9 >= 2 ? 8 : 7);
    dos += "\\" + std::string(name, letter);
  }
  fs::create_directories(hostRoot + "/" + HostPart(dos));
  return dos;
}

TEST_F(CopyToTarget, PathsFillTheirFieldsExactlyAndOneCharacterMoreIsRefused) {
  // Lengths of the whole DOS paths, file name F.TXT included: each path at most 60, the
  // two with a blank between them at most 80.
  struct Case {
    std::size_t source, destination;
    bool copied;
  } cases[] = {
      {60, 8, true},  {61, 8, false},  // 8: A:\\F.TXT
      {19, 60, true}, {19, 61, false},
      {40, 39, true}, {40, 40, false},
      {60, 19, true}, {60, 20, false},
  };
  // The third pair shows the joint limit alone: 40 + 1 + 39 is 80 and passes, 40 + 1 + 40 is 81
  // and is refused though each path is well below 60. The directory gets 6 characters less than
  // the path, the length of the backslash and F.TXT.
  for (const Case& c : cases) {
    SCOPED_TRACE("source " + std::to_string(c.source) + ", destination " + std::to_string(c.destination));
    // Emptied for each case, so that a copy made by an earlier one cannot pass for this one's.
    fs::remove_all(A());
    fs::create_directories(A());
    const std::string sourceDir = DirectoryOfLength(C(), 'C', c.source - 6);
    const std::string targetDir = c.destination == 8 ? "A:" : DirectoryOfLength(A(), 'A', c.destination - 6);
    ASSERT_EQ((sourceDir + "\\F.TXT").size(), c.source);
    ASSERT_EQ((targetDir + "\\F.TXT").size(), c.destination);
    WriteC(HostPart(sourceDir) + "/F.TXT", "four");
    names_.assign(501, "");
    marks_.assign(501, "");
    names_[1] = "F.TXT";
    marks_[1] = "*";
    count_ = markedCount_ = 1;
    markedBytes_ = 4;
    // One script serves both outcomes: the step only notes whether error 64 is on screen, and the
    // expectation afterwards compares that with the case.
    bool refused = false;
    platform::InstallBackend(std::make_unique<uitest::ScriptedInput>(std::deque<uitest::Step>{
        Key('c'), Look([&] { refused = RowText(19) == "  There was an Error !!   64"; }), Key('\r'),
        uitest::Nothing(), uitest::Nothing(), uitest::Nothing()}));
    listDir_ = sourceDir;
    target_ = targetDir + "\\";
    files::CopyToTarget(marks_, names_, count_, listDir_, target_, markedBytes_, markedCount_);
    EXPECT_EQ(refused, !c.copied);
    EXPECT_EQ(fs::exists(A(HostPart(targetDir + "\\F.TXT"))), c.copied);
    EXPECT_EQ(ReadC(HostPart(sourceDir) + "/F.TXT"), "four");
  }
}

TEST_F(CopyToTarget, AFileThatReplacesAnOlderOneLeavesNothingBesideIt) {
  Source({{"ONE.TXT", 5000}}, {1});
  WriteC("DEST/ONE.TXT", "older");
  Copy("C:\\DEST", {Key('c')});
  EXPECT_EQ(ReadC("DEST/ONE.TXT"), ReadC("SRC/ONE.TXT"));
  EXPECT_EQ(HostNames(C("DEST")), std::vector<std::string>{"ONE.TXT"});
  EXPECT_EQ(MTime(C("DEST/ONE.TXT")), MTime(C("SRC/ONE.TXT")));
}

// With the old file present 362,496 - 250,000 = 112,496 bytes are free, so the space warning
// appears and takes the y. The 300,000 bytes fit only once the old file's room is used again.
TEST_F(CopyToTarget, OnAFullDisketteAFileIsReplacedInPlaceWhenBothWouldNotFit) {
  // 300,000 bytes replace 250,000 on a 360K diskette: both never fit, the new one alone does.
  Source({{"BIG.BIN", 300000}}, {1});
  scratch_.Write("a/BIG.BIN", std::string(250000, 'o'));
  Copy("A:\\", {Key('y'), Key('c')});
  EXPECT_EQ(fs::file_size(A("BIG.BIN")), 300000u);
  EXPECT_EQ(ReadA("BIG.BIN"), ReadC("SRC/BIG.BIN"));
  EXPECT_EQ(HostNames(A()), std::vector<std::string>{"BIG.BIN"});
}

TEST_F(CopyToTarget, ASourceThatCannotBeReadLeavesNoFileBehind) {
  Source({{"LOCKED.TXT", 10}, {"OK.TXT", 2}}, {1, 2});
  fs::permissions(C("SRC/LOCKED.TXT"), fs::perms::none);
  // Some users, such as root, can open a file without any permission bits. The copy would then
  // succeed and there would be no error to look for, so the test is skipped.
  if (std::FILE* probe = std::fopen(C("SRC/LOCKED.TXT").c_str(), "rb")) {
    std::fclose(probe);
    GTEST_SKIP() << "running with rights that read any file";
  }
  Copy("A:\\", {Key('c'), Look([&] { EXPECT_NE(RowText(19).find("There was an Error !!"), std::string::npos); }),
                Key('\r')});
  EXPECT_EQ(HostNames(A()), std::vector<std::string>{"OK.TXT"});
}

}  // namespace
