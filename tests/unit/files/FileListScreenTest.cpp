// The file list screen: layout, paging, marks and totals, the command bar, Query and Update.

#include <gtest/gtest.h>

#include <string>

#include "ListFixture.h"
#include "platform/kernel/DosKernel.h"

namespace {

using filestest::Chars;
using filestest::Click;
using filestest::Down;
using filestest::Key;
using filestest::ListScreen;
using filestest::Look;
using filestest::RowText;
using filestest::Up;
using uitest::Attr;
using uitest::AttrRun;

// Plain text, white on black. The cursor bar is the same pair reversed, 0x70.
constexpr int kWhite = 0x07;

// Pads to four digits, so 1 gives F0001.TXT and 500 gives F0500.TXT, and order by name is order by
// number. The number must have at most four digits: with five the unsigned subtraction would wrap
// round.
std::string Numbered(int i) {
  std::string digits = std::to_string(i);
  return "F" + std::string(4 - digits.size(), '0') + digits + ".TXT";
}

class FileListScreen : public ListScreen {
 protected:
  // n files F0001.TXT.. in C:\LIST, each of i bytes.
  void ManyFiles(int n) {
    for (int i = 1; i <= n; ++i) WriteC("LIST/" + Numbered(i), std::string(static_cast<std::size_t>(i), 'x'));
  }
  // The index printed on a list row (digits from column 1).
  static std::string IndexOn(int row) {
    std::string text = Chars(row, 1, 3);
    // On a row without an index find_last_not_of returns npos, and npos + 1 is 0, so the whole
    // text is erased and the result is empty.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  // Runs the list through the steps to a "File List Not Found.", and checks the reason
  // under it, shown until a key is pressed.
  void ExpectNotFound(const std::string& dir, std::deque<uitest::Step> steps, const std::string& reason) {
    // The step list is taken by value and two steps are added: the look at the message and the key
    // that ends the wait. Steps passed in must therefore bring the list to the point where the
    // message comes up.
    SCOPED_TRACE(dir + ": " + reason);
    bool held = false;
    steps.push_back(Look([&] {
      held = true;
      // The message has no fixed row, as it follows whatever was printed before it, so it is
      // searched from the top. Row 24 means it was not found.
      int row = 1;
      while (row < 24 && RowText(row) != "File List Not Found.") ++row;
      // A failed ASSERT returns from this lambda only. The run then goes on, and "held" is already
      // true, so the checks after it still tell whether the wait was reached.
      ASSERT_LT(row, 24) << "no File List Not Found.";
      EXPECT_EQ(RowText(row - 1), "Reading disk file list.");
      EXPECT_EQ(RowText(row + 1), reason);
      EXPECT_EQ(RowText(row + 2), "");
    }));
    steps.push_back(Key('x'));
    RunList(dir, std::move(steps));
    EXPECT_TRUE(held) << "the list returned without waiting for a key";
    // ranOut_ tells that the steps were used up while the list still wanted input. False means
    // that the list returned by itself on the last key.
    EXPECT_FALSE(*ranOut_) << "the key did not end the wait";
  }
  // The reverse-video cursor name on a row: the cells from column 6 in black on white.
  static std::string CursorOn(int row) {
    std::string name;
    // Stops at the first cell in another colour, so a row without the cursor gives an empty name.
    // An eight-letter name fills columns 6 to 13.
    for (int col = 6; col < 15 && Attr(row, col) == 0x70; ++col) name += Chars(row, col, 1);
    return name;
  }
};

TEST_F(FileListScreen, LaysOutTheScreenWithItsColours) {
  // The three files cover the forms a row can take: a one-digit day, month and year, a size too
  // wide for its column, and a name that needs a short form. The last one, given no date, gets the
  // fixture's own.
  File("DOCS/CONFIG.SYS", 123, 2005, 1, 2, 10, 7, 30);
  File("DOCS/README", 1000000, 1999, 12, 31, 23, 59, 58);
  File("DOCS/.secret.txt", 7);
  bool looked = false;
  RunList("C:\\DOCS", {Look([&] {
            looked = true;
            EXPECT_EQ(Chars(1, 1, 16), "   Path: C:\\DOCS");
            EXPECT_TRUE(AttrRun(1, 4, 6, kWhite));
            EXPECT_TRUE(AttrRun(1, 10, 7, 14));
            EXPECT_EQ(Chars(2, 1, 2), "\xC9\xCD");
            EXPECT_EQ(Chars(6, 79, 2), "\xCD\xBC");
            EXPECT_EQ(Chars(4, 3, 76), std::string(76, '\xC4'));
            EXPECT_EQ(Chars(5, 3, 65), "(Up) (Dn) (Space-bar> Mark/Un-Mark  (+> Mark All  (-> Un-Mark All");
            EXPECT_EQ(Chars(5, 14, 9), "Space-bar");
            EXPECT_TRUE(AttrRun(5, 14, 9, 6));
            EXPECT_TRUE(AttrRun(5, 13, 1, kWhite));
            EXPECT_EQ(RowText(7), "     Filename Ext  Size     Date      Time       Attribute");
            EXPECT_TRUE(AttrRun(7, 6, 8, 15));
            // Entries in the system's order (8.3 table), one per row.
            EXPECT_EQ(RowText(8), "1    SECRET~1 TXT       7   6-15-20   12: 0: 0   A H");
            // The parts of date and time are padded with blanks, not zeros: 2005-01-02 prints as "
            // 1- 2- 5".
            EXPECT_EQ(RowText(9), "2    CONFIG   SYS     123   1- 2- 5   10: 7:30   A");
            // The size field is six wide, from column 20 to 25. Seven digits overflow it, so the
            // number is printed whole behind a percent sign, as BASIC's PRINT USING does, and the
            // rest of the row moves two columns to the right.
            EXPECT_EQ(RowText(10), "3    README        %1000000  12-31-99   23:59:58   A");
            EXPECT_EQ(RowText(11), "");
            EXPECT_EQ(Attr(8, 1), 12);
            EXPECT_TRUE(AttrRun(8, 15, 40, kWhite));
            EXPECT_EQ(CursorOn(8), "SECRET~1");
            EXPECT_EQ(CursorOn(9), "");
            // Totals and the disk.
            EXPECT_EQ(Chars(19, 1, 1), "\xC9");
            EXPECT_EQ(Chars(20, 4, 74), "Files       Bytes            Marked       Bytes Marked     Bytes Un-Marked");
            // 123 + 1,000,000 + 7 = 1,000,130, and with no marks the un-marked bytes equal the
            // total.
            EXPECT_EQ(Chars(21, 4, 69),
                      "  3         1,000,130          0                  0         1,000,130");
            EXPECT_TRUE(AttrRun(21, 4, 10, 14));
            EXPECT_EQ(Chars(23, 4, 19), "Total Disk Space = ");
            EXPECT_EQ(Chars(23, 46, 13), "Free Space = ");
            EXPECT_NE(RowText(23).find(" Bytes"), std::string::npos);
            EXPECT_EQ(Attr(23, 59), 12);
            EXPECT_EQ(RowText(25), "");
            // Nothing marked: the greyed bar with its four live words.
            EXPECT_EQ(Chars(3, 3, 75), "(Esc) (C)opy (D)elete (R)ename (S)tart (V)iew (E)dit (Q)uery (U)pdate (F)ix");
            // The bar starts in column 3. (C)opy to (V)iew lie in columns 9 to 47 and are grey;
            // (E)dit starts in column 49, so 50 is its letter in the key colour and 51 to 54 the
            // rest of the word. (F)ix, from column 73, is grey again.
            EXPECT_TRUE(AttrRun(3, 9, 40, 8));
            EXPECT_TRUE(AttrRun(3, 3, 1, kWhite));
            EXPECT_TRUE(AttrRun(3, 4, 3, 6));
            EXPECT_TRUE(AttrRun(3, 51, 4, kWhite));
            EXPECT_EQ(Attr(3, 50), 6);
            EXPECT_TRUE(AttrRun(3, 73, 5, 8));
          })});
  EXPECT_TRUE(looked);
  EXPECT_TRUE(testsupport::TakeRaised().empty());
}

TEST_F(FileListScreen, HiddenAndSystemLettersAndATimeOfDay) {
  File("DOCS/SYS.BIN", 5);
  std::uint8_t attributes = 0;
  ASSERT_EQ(platform::kernel::GetAttributes("C:\\DOCS\\SYS.BIN", attributes), 0);
  // The system bit is added to the attributes just read, so that setting it does not clear the
  // archive bit the row is to show. Where the file system cannot store it the test is skipped, not
  // failed.
  if (platform::kernel::SetAttributes("C:\\DOCS\\SYS.BIN", attributes | platform::kernel::kAttrSystem) != 0)
    GTEST_SKIP() << "no extended attributes here";
  // Each letter has its own column: A in 50, H in 52, S in 54. A missing H leaves a blank and does
  // not pull the S to the left.
  RunList("C:\\DOCS", {Look([&] { EXPECT_EQ(Chars(8, 50, 6), "A   S "); })});
}

TEST_F(FileListScreen, ThreeFilesTheCursorStopsAtBothEnds) {
  ManyFiles(3);
  // Up on the first entry does nothing, and two of the four Downs are spent on the last one: the
  // cursor neither wraps round nor leaves the entries.
  RunList("C:\\LIST", {Up(), Look([&] { EXPECT_EQ(CursorOn(8), "F0001"); }), Down(), Down(), Down(), Down(),
                       Look([&] {
                         EXPECT_EQ(CursorOn(10), "F0003");
                         EXPECT_EQ(CursorOn(9), "");
                         EXPECT_EQ(IndexOn(8), "1");
                         EXPECT_EQ(RowText(11), "");
                       })});
}

TEST_F(FileListScreen, TwentyFiveFilesScrollOneEntryAtATime) {
  ManyFiles(25);
  std::deque<uitest::Step> steps;
  // Ten entries fit, on rows 8 to 17. Nine Downs reach row 17 and three more scroll, so the cursor
  // is on entry 13 and the top row shows 13 - 9 = 4.
  for (int i = 0; i < 12; ++i) steps.push_back(Down());
  steps.push_back(Look([&] {
    EXPECT_EQ(IndexOn(8), "4");
    EXPECT_EQ(IndexOn(17), "13");
    EXPECT_EQ(CursorOn(17), "F0013");
    EXPECT_EQ(Chars(17, 6, 5), "F0013");
  }));
  // Twelve of these reach entry 25 and the other eight change nothing, which leaves 25 - 9 = 16 on
  // the top row.
  for (int i = 0; i < 20; ++i) steps.push_back(Down());
  steps.push_back(Look([&] {
    EXPECT_EQ(IndexOn(8), "16");
    EXPECT_EQ(IndexOn(17), "25");
    EXPECT_EQ(CursorOn(17), "F0025");
  }));
  // Nine Ups walk the cursor from row 17 to row 8 without scrolling, to entry 16; the tenth
  // scrolls back by one, to entry 15.
  for (int i = 0; i < 9; ++i) steps.push_back(Up());
  steps.push_back(Up());
  steps.push_back(Look([&] {
    EXPECT_EQ(IndexOn(8), "15");
    EXPECT_EQ(CursorOn(8), "F0015");
  }));
  RunList("C:\\LIST", std::move(steps));
}

TEST_F(FileListScreen, FiveHundredAreListedFiveHundredAndOneAreNot) {
  ManyFiles(500);
  std::deque<uitest::Step> steps;
  for (int i = 0; i < 499; ++i) steps.push_back(Down());
  steps.push_back(Look([&] {
    EXPECT_EQ(IndexOn(17), "500");
    // A three-digit index fills columns 1 to 3, so the mark in column 4 still has its place and
    // the name starts in column 6 as usual.
    EXPECT_EQ(Chars(17, 4, 7), "  F0500");
    EXPECT_EQ(Chars(21, 4, 3), "500");
  }));
  RunList("C:\\LIST", std::move(steps));
  EXPECT_TRUE(*ranOut_);

  // One more file and nothing is listed at all: the list is refused, not cut off at 500.
  WriteC("LIST/" + Numbered(501), "x");
  ExpectNotFound("C:\\LIST", {}, "More than 500 files match: list fewer with Query.");
}

// A list that cannot be shown says why under "File List Not Found." and waits for a key
// before the tree comes back.
TEST_F(FileListScreen, ADirectoryWithoutAListSaysWhyAndWaitsForAKey) {
  File("P/ONE.BAT", 1);
  scratch_.MakeDir("c/EMPTY");
  ExpectNotFound("C:\\NOWHERE", {}, "The directory is gone: choose Update Directory Tree.");
  ExpectNotFound("C:\\EMPTY", {}, "No file matches *.*.");
  // The reason names the filter in force, so the user sees that the Query and not the directory
  // left the list empty.
  ExpectNotFound("C:\\P", {Key('Q'), Key('F'), Key('*'), Key('.'), Key('Z'), Key('I'), Key('P'), Key('\r')},
                 "No file matches F*.ZIP.");
}

TEST_F(FileListScreen, MarksAndTotalsStayExact) {
  // Three files of 16,777,217 bytes: the total is exact, where a single-precision sum
  // would show 50,331,648.
  File("BIG/ONE.DAT", 16777217);
  // 16,777,217 is 2^24 + 1, the first whole number that single precision cannot hold; three of
  // them make 50,331,651.
  File("BIG/TWO.DAT", 16777217);
  File("BIG/THREE.DAT", 16777217);
  RunList("C:\\BIG",
          {Look([&] { EXPECT_EQ(Chars(21, 4, 21), "  3        50,331,651"); }), Key(' '),
           Look([&] {
             // The space marked ONE and moved the cursor to THREE, which comes before TWO in the
             // list. One mark is enough to bring the greyed commands to life, in white with their
             // letters in colour 6.
             EXPECT_EQ(Chars(8, 4, 1), "*");
             EXPECT_EQ(Attr(8, 4), 14);
             EXPECT_EQ(CursorOn(9), "THREE");
             EXPECT_EQ(Chars(21, 4, 69), "  3        50,331,651          1         16,777,217        33,554,434");
             EXPECT_EQ(Chars(3, 9, 4), "(C)o");
             EXPECT_TRUE(AttrRun(3, 3, 76, kWhite) == false);
             EXPECT_EQ(Attr(3, 9), kWhite);
             EXPECT_EQ(Attr(3, 10), 6);
             EXPECT_EQ(Attr(3, 74), 6);
           }),
           Up(), Key(' '),
           Look([&] {
             // Space on a marked entry takes the mark off, and with the last mark gone the
             // commands turn grey again.
             EXPECT_EQ(Chars(8, 4, 1), " ");
             EXPECT_EQ(Chars(21, 4, 69), "  3        50,331,651          0                  0        50,331,651");
             EXPECT_EQ(Attr(3, 10), 8);
           }),
           Key('+'), Down(), Key(' '),
           Look([&] {
             // The second space also moved the cursor on, to THREE, so Down after Mark All reaches
             // TWO and the next space un-marks it. Two files stay marked, 2 * 16,777,217 =
             // 33,554,434, and one is left over.
             EXPECT_EQ(Chars(21, 4, 69), "  3        50,331,651          2         33,554,434        16,777,217");
             EXPECT_EQ(Chars(8, 4, 1), "*");
             EXPECT_EQ(Chars(9, 4, 1), "*");
             EXPECT_EQ(Chars(10, 4, 1), " ");
           }),
           Key('-'), Look([&] {
             EXPECT_EQ(Chars(21, 4, 69), "  3        50,331,651          0                  0        50,331,651");
             EXPECT_EQ(Chars(10, 4, 1), " ");
           })});
}

// Totals past 2 GiB (sparse files) stay exact, and a row whose figures would run into the
// frame widens its fields to the left instead: the figures end in their usual columns and
// the frame's right edge stays. Figures that fit keep the list's own overflow form.
TEST_F(FileListScreen, TotalsPastTwoGibibytesStayExactAndInsideTheFrame) {
  const std::string blanks8(8, ' ');
  struct Case {
    const char* dir;
    std::uintmax_t size;  // of each of two files
    std::string unmarked, oneMarked;  // row 21 from column 4
  } cases[] = {
      {"HUGE", 1610612736u,
       "  2     3,221,225,472" + blanks8 + "  0" + std::string(18, ' ') + "0     3,221,225,472",
       "  2     3,221,225,472" + blanks8 + "  1      1,610,612,736     1,610,612,736"},
      {"BIG", 75000000u,
       "  2" + blanks8 + "%150,000,000" + blanks8 + "  0" + std::string(9, ' ') + "         0" + blanks8 + "%150,000,000",
       "  2" + blanks8 + "%150,000,000" + blanks8 + "  1" + std::string(9, ' ') + "75,000,000" + blanks8 + "75,000,000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    File(std::string(c.dir) + "/ONE.DAT", c.size);
    File(std::string(c.dir) + "/TWO.DAT", c.size);
    const auto frameKept = [] {
      EXPECT_EQ(Chars(21, 1, 1), "\xBA");
      EXPECT_EQ(Chars(21, 80, 1), "\xBA") << "the frame's right edge";
      EXPECT_EQ(Chars(20, 80, 1), "\xBA");
      // Row 22 must stay blank between its edges, which shows that the long figures did not spill
      // into the row below.
      EXPECT_EQ(Chars(22, 1, 80), "\xBA" + std::string(78, ' ') + "\xBA");
    };
    RunList(std::string("C:\\") + c.dir, {Look([&] {
                                              EXPECT_EQ(RowText(21, 4, 79), c.unmarked);
                                              frameKept();
                                            }),
                                            Key(' '), Look([&] {
                                              EXPECT_EQ(RowText(21, 4, 79), c.oneMarked);
                                              frameKept();
                                            })});
  }
}

TEST_F(FileListScreen, SpaceOnTheLastEntryStaysThere) {
  ManyFiles(2);
  // Space normally moves on to the next entry. On the last one there is none, so the cursor stays
  // on the entry just marked.
  RunList("C:\\LIST", {Down(), Key(' '), Look([&] {
                         EXPECT_EQ(CursorOn(9), "F0002");
                         EXPECT_EQ(Chars(9, 4, 1), "*");
                       })});
}

TEST_F(FileListScreen, WithNothingMarkedOnlyEditQueryUpdateAndEscWork) {
  ManyFiles(2);
  // Compared at the end with the same three rows: the command bar, the first entry and the totals.
  // A command that took effect would change them or open a box, and row 13 is checked for that.
  std::string before;
  std::deque<uitest::Step> steps = {Look([&] { before = RowText(3) + RowText(8) + RowText(21); })};
  for (const char key : std::string("CDRSVFcdrsvf")) steps.push_back(Key(key));
  // The columns are the letters of (C)opy, (D)elete, (R)ename, (S)tart, (V)iew and (F)ix, the six
  // greyed commands. A click must be as dead as the key.
  for (const int col : {10, 17, 26, 35, 43, 74}) Click(steps, 3, col);
  steps.push_back(Look([&] {
    EXPECT_EQ(RowText(3) + RowText(8) + RowText(21), before);
    EXPECT_EQ(RowText(13), "");
  }));
  // Query still answers, which shows that the dead keys left the list waiting for input and not
  // inside some prompt.
  steps.push_back(Key('q'));
  steps.push_back(Look([&] { EXPECT_EQ(Chars(13, 23, 18), "Enter File Spec.: "); }));
  steps.push_back(Key('\r'));
  RunList("C:\\LIST", std::move(steps), true);
}

TEST_F(FileListScreen, ClicksOnTheMarkingWordsAndTheCommandBar) {
  ManyFiles(3);
  std::deque<uitest::Step> steps;
  Click(steps, 5, 20);  // (space bar>
  // The click does what the key does: it marks F0001 and moves the cursor down, so the (Up) click
  // that follows has a row to go back to.
  steps.push_back(Look([&] {
    EXPECT_EQ(Chars(8, 4, 1), "*");
    EXPECT_EQ(CursorOn(9), "F0002");
  }));
  Click(steps, 5, 4);  // (Up)
  steps.push_back(Look([&] { EXPECT_EQ(CursorOn(8), "F0001"); }));
  Click(steps, 5, 45);  // (+> Mark All
  steps.push_back(Look([&] { EXPECT_EQ(Chars(21, 33, 3), "  3"); }));
  Click(steps, 5, 60);  // (-> Un-Mark All
  steps.push_back(Look([&] { EXPECT_EQ(Chars(21, 33, 3), "  0"); }));
  Click(steps, 5, 9);  // (Dn)
  steps.push_back(Look([&] { EXPECT_EQ(CursorOn(9), "F0002"); }));
  Click(steps, 3, 5);  // (Esc)
  RunList("C:\\LIST", std::move(steps), true);
  // Had the click been missed, the list would still be waiting when the steps ended.
  EXPECT_FALSE(*ranOut_) << "the click on (Esc) should have left the list";
}

TEST_F(FileListScreen, QueryFiltersUntilTheListIsEnteredAgain) {
  File("P/ONE.BAT", 1);
  File("P/TWO.TXT", 2);
  File("P/THREE.BAT", 3);
  // The files match in list order ONE, THREE, TWO. The filter typed in small letters matches the
  // capitals on disk and leaves the two .BAT files.
  RunList("C:\\P", {Key('Q'), Look([&] {
                      EXPECT_TRUE(AttrRun(11, 20, 41, 14));
                      EXPECT_EQ(Attr(13, 23), 6);
                    }),
                    Key('*'), Key('.'), Key('b'), Key('a'), Key('t'), Key('\r'),
                    Look([&] {
                      EXPECT_EQ(Chars(8, 6, 5), "ONE  ");
                      EXPECT_EQ(Chars(9, 6, 5), "THREE");
                      EXPECT_EQ(RowText(10), "");
                      EXPECT_EQ(Chars(21, 4, 3), "  2");
                    }),
                    Key('u'), Look([&] { EXPECT_EQ(Chars(21, 4, 3), "  2"); }),
                    Key('E'),  // Edit reads the directory again
                    Look([&] { EXPECT_EQ(Chars(21, 4, 3), "  2"); }),
                    Key('Q'), Key('\r'), Look([&] { EXPECT_EQ(Chars(21, 4, 3), "  3"); }), Key('Q'), Key('*'),
                    Key('.'), Key('B'), Key('A'), Key('T'), Key('\r')});
  // Entered anew, the list shows all three files: the filter does not outlive the run that set it.
  RunList("C:\\P", {Look([&] { EXPECT_EQ(Chars(21, 4, 3), "  3"); })});
}

TEST_F(FileListScreen, QueryNamesFilesOfTheListedDirectoryOnly) {
  File("P/ONE.TXT", 1);
  File("P/SUB/OTHER.TXT", 2);
  // The directory part typed before the pattern is not followed: the list stays on C:\P and shows
  // ONE.TXT, not the file in SUB.
  RunList("C:\\P", {Key('Q'), Key('S'), Key('U'), Key('B'), Key('\\'), Key('*'), Key('.'), Key('*'), Key('\r'),
                    Look([&] {
                      EXPECT_EQ(Chars(8, 6, 3), "ONE");
                      EXPECT_EQ(Chars(21, 4, 3), "  1");
                    })});
}

TEST_F(FileListScreen, ADirectoryWithATrailingBackslashLosesItARootKeepsIt) {
  File("DOS/A.COM", 1);
  RunList("C:\\DOS\\", {Look([&] { EXPECT_EQ(RowText(1), "   Path: C:\\DOS"); })});
  // Checked after the run as well, since the trimmed path must be left behind and not just be
  // shown in the title.
  EXPECT_EQ(listDir_, "C:\\DOS");
  File("ROOT.TXT", 1);
  // A root must keep its backslash: in DOS "C:" alone means the current directory of the drive.
  RunList("C:\\", {Look([&] { EXPECT_EQ(RowText(1), "   Path: C:\\"); })});
  EXPECT_EQ(listDir_, "C:\\");
}

TEST_F(FileListScreen, UpdateShowsWhatChangedOnDiskAndDropsTheMarks) {
  ManyFiles(2);
  // NEW.TXT is made after the files were marked, so Update has both a new entry to find and marks
  // to drop. The count rises from 2 to 3 and the commands turn grey.
  RunList("C:\\LIST", {Key('+'), Look([&] { WriteC("LIST/NEW.TXT", "new"); }), Key('U'), Look([&] {
                         EXPECT_EQ(Chars(21, 4, 3), "  3");
                         EXPECT_EQ(Chars(8, 4, 1), " ");
                         EXPECT_EQ(Attr(3, 10), 8);
                       })});
}

TEST_F(FileListScreen, ADisketteDriveWithoutADisketteAbortedShowsNothing) {
  // The steps hold nothing but the answer to the drive question. The prompt is still on the screen
  // after the return, so it can be read without a Look step, and ranOut_ shows that the abort left
  // the list without asking for another key.
  RunList("B:\\", {Key('a')});
  EXPECT_EQ(Chars(15, 20, 25), " Disk drive not ready.  (");
  EXPECT_FALSE(*ranOut_);
}

}  // namespace
