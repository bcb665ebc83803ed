// Delete from the file list: all marked files, each after a question, or none.

#include <gtest/gtest.h>

#include <string>

#include "ListFixture.h"
#include "shell/ErrorTrap.h"
#include "ui/DriveChecks.h"

namespace {

using filestest::Chars;
using filestest::Click;
using filestest::Down;
using filestest::Key;
using filestest::ListScreen;
using filestest::Look;
using filestest::RowText;
using uitest::Attr;

// The list shows these files by name: ONE on row 8, THREE on row 9, TWO on row 10. The tests count
// on that order when they move the cursor or answer questions one by one.
class DeleteMarkedFiles : public ListScreen {
 protected:
  void SetUp() override {
    ListScreen::SetUp();
    WriteC("D/ONE.TXT", "1");
    WriteC("D/THREE.TXT", "333");
    WriteC("D/TWO.TXT", "22");
  }
};

TEST_F(DeleteMarkedFiles, DeletesEveryMarkedFileAndTheListIsReadAgain) {
  // Space marks ONE and moves the cursor to THREE; Down goes on to TWO, which the second space
  // marks. THREE stays unmarked and must survive.
  RunList("C:\\D", {Key(' '), Down(), Key(' '), Key('d'),
                    Look([&] {
                      EXPECT_EQ(Chars(11, 26, 26), "(D)elete all marked files.");
                      EXPECT_EQ(Chars(12, 26, 26), "(V)erify each marked file.");
                      EXPECT_EQ(Chars(13, 26, 28), "(Q)uit, do not delete files.");
                      // The option starts in column 26 with its parenthesis, so column 27 is the
                      // letter D in the highlight colour and column 28 is back in the plain one.
                      EXPECT_EQ(Attr(11, 27), 12);
                      EXPECT_EQ(Attr(11, 28), 7);
                      EXPECT_EQ(Chars(15, 32, 9), "Command: ");
                      EXPECT_EQ(Chars(10, 10, 1), "\xC9");
                    }),
                    Key('x'), Key('d'),
                    Look([&] {
                      // One file of three is left, and THREE has moved up from row 9 to row 8.
                      EXPECT_EQ(Chars(21, 4, 3), "  1");
                      EXPECT_EQ(Chars(8, 6, 5), "THREE");
                      EXPECT_EQ(Chars(8, 4, 1), " ");
                    })});
  EXPECT_FALSE(ExistsC("D/ONE.TXT"));
  EXPECT_FALSE(ExistsC("D/TWO.TXT"));
  EXPECT_EQ(ReadC("D/THREE.TXT"), "333");
  EXPECT_TRUE(testsupport::TakeRaised().empty());
}

TEST_F(DeleteMarkedFiles, VerifyAsksForEachFileAndIgnoresOtherKeys) {
  // With all three marked the questions come in list order: y deletes ONE, n keeps THREE, Y
  // deletes TWO. The x, Enter and space before them must leave the first question standing, so
  // Enter is not a default answer.
  RunList("C:\\D", {Key('+'), Key('D'), Key('V'),
                    Look([&] {
                      EXPECT_EQ(RowText(13, 12, 69), "Delete (Y/N) ?: C:\\D\\ONE.TXT");
                      // The question starts in column 12, which puts its Y in column 20 and the
                      // first character of the path in column 28.
                      EXPECT_EQ(Attr(13, 20), 12);
                      EXPECT_EQ(Attr(13, 28), 10);
                    }),
                    Key('x'), Key('\r'), Key(' '),
                    Look([&] { EXPECT_EQ(RowText(13, 12, 69), "Delete (Y/N) ?: C:\\D\\ONE.TXT"); }), Key('y'),
                    Look([&] { EXPECT_EQ(RowText(13, 12, 69), "Delete (Y/N) ?: C:\\D\\THREE.TXT"); }), Key('n'),
                    Key('Y')});
  EXPECT_FALSE(ExistsC("D/ONE.TXT"));
  EXPECT_EQ(ReadC("D/THREE.TXT"), "333");
  EXPECT_FALSE(ExistsC("D/TWO.TXT"));
}

TEST_F(DeleteMarkedFiles, QuitDeletesNothingAndDropsTheMarks) {
  RunList("C:\\D", {Key('+'), Key('D'), Key('q'), Look([&] {
                      EXPECT_EQ(Chars(21, 4, 3), "  3");
                      // Column 33 starts the count of marked files, which falls from 3 to 0
                      // although all three files are still listed.
                      EXPECT_EQ(Chars(21, 33, 3), "  0");
                    })});
  EXPECT_TRUE(ExistsC("D/ONE.TXT"));
  EXPECT_TRUE(ExistsC("D/THREE.TXT"));
  EXPECT_TRUE(ExistsC("D/TWO.TXT"));
}

TEST_F(DeleteMarkedFiles, TheRootsPrefixHasOneBackslash) {
  WriteC("ROOT.TXT", "r");
  RunList("C:\\", {Key(' '), Key('D'), Key('V'),
                   Look([&] { EXPECT_EQ(RowText(13, 12, 69), "Delete (Y/N) ?: C:\\ROOT.TXT"); }), Key('Y')});
  EXPECT_FALSE(ExistsC("ROOT.TXT"));
}

TEST_F(DeleteMarkedFiles, AReadOnlyFileIsReportedAndKeptTheRunGoesOn) {
  MakeReadOnly(C("D/ONE.TXT"));
  RunList("C:\\D", {Key('+'), Key('D'), Key('D')});
  EXPECT_TRUE(ExistsC("D/ONE.TXT"));
  EXPECT_FALSE(ExistsC("D/THREE.TXT"));
  EXPECT_FALSE(ExistsC("D/TWO.TXT"));
  // Exactly one error is raised, for ONE.TXT, the first in the list; the two files after it are
  // deleted all the same.
  EXPECT_EQ(testsupport::TakeRaised(), std::vector<int>{75});
}

TEST_F(DeleteMarkedFiles, ClicksChooseTheOptionAndAnswerTheQuestion) {
  std::deque<uitest::Step> steps = {Key(' '), Key('D')};
  Click(steps, 12, 40);  // (V)erify
  steps.push_back(Look([&] { EXPECT_EQ(RowText(13, 12, 69), "Delete (Y/N) ?: C:\\D\\ONE.TXT"); }));
  // Column 21 is the slash between Y and N. If it counted as an answer, the next click would have
  // no question to meet.
  Click(steps, 13, 21);  // beside the letters: nothing
  Click(steps, 13, 20);  // Y
  RunList("C:\\D", std::move(steps), true);
  EXPECT_FALSE(ExistsC("D/ONE.TXT"));
  EXPECT_TRUE(ExistsC("D/TWO.TXT"));
}

}  // namespace

namespace {

// With the error trap in place: the diskette taken out after the list was read.
class DeleteWithTheErrorTrap : public ListScreen {
 protected:
  void SetUp() override {
    ListScreen::SetUp();
    rt::SetErrorHandler(shell::ErrorTrap);
    scratch_.Write("a/ONE.TXT", "1");
    scratch_.Write("a/TWO.TXT", "2");
  }
};

TEST_F(DeleteWithTheErrorTrap, ADisketteTakenOutAsksAbortOrRetryAndAbortDeletesNothing) {
  // The rename runs after the list was read and marked, so the deletion is the first to find the
  // drive empty. The files stay reachable under "out", where the test can see that none was
  // deleted.
  RunList("A:\\", {Key('+'), Look([&] { std::filesystem::rename(A(), scratch_ / "out"); }), Key('D'), Key('D'),
                   Look([&] { EXPECT_EQ(Chars(15, 20, 25), " Disk drive not ready.  ("); }), Key('a')});
  EXPECT_EQ(ui::OpStatus, ui::OpState::kAborted);
  EXPECT_TRUE(std::filesystem::exists(scratch_ / "out/ONE.TXT"));
  EXPECT_TRUE(std::filesystem::exists(scratch_ / "out/TWO.TXT"));
}

}  // namespace
