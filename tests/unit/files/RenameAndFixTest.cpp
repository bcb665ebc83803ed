// Rename and Fix from the file list.

#include <gtest/gtest.h>

#include <string>

#include "ListFixture.h"
#include "dos/InPlaceRecord.h"
#include "files/FILECRPT.h"
#include "support/ScrambleRule.h"

namespace {

using filestest::Chars;
using filestest::Key;
using filestest::ListScreen;
using filestest::Look;
using filestest::RowText;
using uitest::Attr;

// Queues one key press per character. A "\r" in the text is the Enter that closes the field;
// without it the field stays open, so a following Look can check it half-typed.
void Type(std::deque<uitest::Step>& steps, const std::string& text) {
  for (const char c : text) steps.push_back(Key(c));
}

class RenameAndFix : public ListScreen {
 protected:
  void SetUp() override {
    ListScreen::SetUp();
    // 5000 bytes is more than one 4096-byte block, so a Fix of this file has to carry on past its
    // first block.
    WriteC("W/FIRST.TXT", std::string(5000, 'f'));
    WriteC("W/SECOND.TXT", "second file");
  }
  // '+' marks both files, then the command key runs. Tests that want just the first file send a
  // space instead, which marks the row the list opens on.
  std::deque<uitest::Step> MarkBoth(char command) { return {Key('+'), Key(command)}; }
};

// With two files marked, the rename applies to the first alone. The name is typed in lower case
// and must reach the host directory in upper case.
TEST_F(RenameAndFix, RenameGivesTheLowerNumberedMarkTheTypedName) {
  auto steps = MarkBoth('r');
  // This look is queued ahead of the typing, so it sees the prompt with its field still empty.
  steps.push_back(Look([&] {
    EXPECT_EQ(Chars(12, 15, 10), "Old Name: ");
    EXPECT_EQ(RowText(12, 25, 69), "FIRST.TXT      New Name: \xB2");
    EXPECT_EQ(Attr(12, 25), 10);
    EXPECT_EQ(RowText(14, 13, 69), "Enter new name or press enter without editing to abort.");
  }));
  Type(steps, "renamed.txt\r");
  steps.push_back(Look([&] {
    EXPECT_EQ(Chars(21, 4, 3), "  2");
    EXPECT_EQ(Chars(21, 33, 3), "  0");
  }));
  RunList("C:\\W", std::move(steps));
  EXPECT_FALSE(ExistsC("W/FIRST.TXT"));
  EXPECT_EQ(ReadC("W/RENAMED.TXT"), std::string(5000, 'f'));
  EXPECT_EQ(ReadC("W/SECOND.TXT"), "second file");
  EXPECT_TRUE(testsupport::TakeRaised().empty());
}

TEST_F(RenameAndFix, RenameTakesTwelveCharactersAndAnEmptyFieldChangesNothing) {
  auto steps = MarkBoth('R');
  // Thirteen characters: the last X is refused, the Enter after it still counts, and the name
  // becomes ABCDEFGH.TXT.
  Type(steps, "ABCDEFGH.TXTX\r");
  RunList("C:\\W", std::move(steps));
  EXPECT_TRUE(ExistsC("W/ABCDEFGH.TXT"));

  RunList("C:\\W", {Key(' '), Key('R'), Key('\r')});
  EXPECT_TRUE(ExistsC("W/ABCDEFGH.TXT"));
  EXPECT_TRUE(ExistsC("W/SECOND.TXT"));
}

TEST_F(RenameAndFix, RenameOntoAnExistingNameIsRefusedAndReported) {
  auto steps = MarkBoth('R');
  Type(steps, "SECOND.TXT\r");
  RunList("C:\\W", std::move(steps));
  // Exactly one error may be recorded. The contents checked next show that neither the source was
  // lost nor the target overwritten.
  EXPECT_EQ(testsupport::TakeRaised(), std::vector<int>{75});
  EXPECT_EQ(ReadC("W/FIRST.TXT"), std::string(5000, 'f'));
  EXPECT_EQ(ReadC("W/SECOND.TXT"), "second file");
}

// Scrambling twice with the same password gives the original back, so one command serves both
// ways. The second run marks FIRST.TXT alone.
TEST_F(RenameAndFix, FixScramblesOnlyTheLowerNumberedMarkAndASecondRunRestoresIt) {
  const std::string original = ReadC("W/FIRST.TXT");
  auto steps = MarkBoth('f');
  steps.push_back(Look([&] {
    EXPECT_EQ(Chars(2, 10, 10), "CAUTION !!");
    EXPECT_EQ(Attr(2, 10), 14);
    EXPECT_EQ(RowText(12, 15, 69), "File Name to encrypt: FIRST.TXT");
    EXPECT_EQ(Chars(14, 13, 36), "Enter your file encryption password:");
    EXPECT_EQ(Attr(14, 13), 11);
  }));
  Type(steps, "Pass word");
  // Nine stars for "Pass word": the space counts as a password character. Enter is queued
  // separately below so that this look comes before the field closes.
  steps.push_back(Look([&] { EXPECT_EQ(Chars(14, 49, 9), "*********"); }));
  steps.push_back(Key('\r'));
  steps.push_back(Look([&] {
    EXPECT_EQ(Chars(8, 4, 1), "*");  // marks kept, nothing read again
    EXPECT_EQ(Chars(9, 4, 1), "*");
  }));
  RunList("C:\\W", std::move(steps));
  const std::string scrambled = ReadC("W/FIRST.TXT");
  EXPECT_EQ(scrambled.size(), original.size());
  EXPECT_NE(scrambled, original);
  EXPECT_EQ(ReadC("W/SECOND.TXT"), "second file");

  std::deque<uitest::Step> again = {Key(' '), Key('F')};
  Type(again, "Pass word\r");
  RunList("C:\\W", std::move(again));
  EXPECT_EQ(ReadC("W/FIRST.TXT"), original);
}

TEST_F(RenameAndFix, FixWithAnEmptyPasswordOrOnAReadOnlyFileTouchesNothing) {
  RunList("C:\\W", {Key(' '), Key('F'), Key('\r')});
  EXPECT_EQ(ReadC("W/FIRST.TXT"), std::string(5000, 'f'));
  // A read-only file: said in place of "Working." inside the frame, held until a key.
  MakeReadOnly(C("W/FIRST.TXT"));
  std::deque<uitest::Step> steps = {Key(' '), Key('F')};
  Type(steps, "secret\r");
  // The expectations sit in a callback that does not run if its step is never reached; the flag
  // turns that silence into a failure.
  bool held = false;
  steps.push_back(Look([&] {
    held = true;
    EXPECT_EQ(Chars(15, 10, 61), "\xBA         The file is read-only: not changed." + std::string(15, ' ') + "\xBA");
    EXPECT_EQ(Attr(15, 20), 14);
    // The message ends at column 54, so column 59 checks that the blanks after it are coloured
    // too.
    EXPECT_EQ(Attr(15, 59), 14);
    EXPECT_EQ(RowText(12, 15, 69), "File Name to encrypt: FIRST.TXT");
    EXPECT_EQ(Chars(16, 10, 1), "\xC8");
    EXPECT_EQ(Chars(16, 70, 1), "\xBC");
    EXPECT_EQ(RowText(17), "");
  }));
  steps.push_back(Key('x'));
  RunList("C:\\W", std::move(steps));
  EXPECT_TRUE(held) << "no key wait after the read-only file";
  EXPECT_EQ(ReadC("W/FIRST.TXT"), std::string(5000, 'f'));
  // The refusal is told on the screen only and must not also raise a run-time error.
  EXPECT_TRUE(testsupport::TakeRaised().empty());
}

TEST_F(RenameAndFix, APasswordOfTwentyIsTakenTheTwentyFirstCharacterRefused) {
  const std::string twenty = "abcdefghij KLMNOPQR!";
  ASSERT_EQ(twenty.size(), 20u);
  std::deque<uitest::Step> steps = {Key(' '), Key('F')};
  // The z is the twenty-first character. Had it been taken, the password would differ from the one
  // used for the reference file below.
  Type(steps, twenty + "z\r");
  RunList("C:\\W", std::move(steps));
  std::string expected = std::string(5000, 'f');
  WriteC("REF.TXT", expected);
  // The reference has the same 5000 bytes and is scrambled directly, without the screen. It lies
  // in the root, outside the listed C:\W.
  filecrpt::ScrambleFile("C:\\REF.TXT", twenty);
  EXPECT_EQ(ReadC("W/FIRST.TXT"), ReadC("REF.TXT"));
}

// A Fix stopped part-way in place (a diskette too full for a second copy) is finished by
// the next one, which says so and waits for a key; the file is then wholly scrambled by the
// rule (blocks of 4096 - N mod L = 4094 bytes).
TEST_F(RenameAndFix, TheNextFixFinishesAStoppedRunAndSaysSo) {
  const std::string password = "Se cret";
  std::string original(250000, '\0');
  // The bytes repeat every 253, which does not divide the block length, so neighbouring blocks
  // differ and a block handled twice or skipped shows up.
  for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<char>(i * 7 % 253);
  // 250000 mod 7 is 2, which gives 4094; three blocks then end at byte 12,282, the figure the
  // message must show.
  const std::size_t block = 4096 - 250000 % 7;
  const std::string scrambled = testsupport::ScrambledByTheRule(original, password);
  const std::size_t offset = 3 * block;
  scratch_.Write("a/BIG.DAT", scrambled.substr(0, offset) + original.substr(offset));
  // The record holds the path, the full length, the offset reached and the hash of the block at
  // that offset as it is before scrambling. It has to agree with the half-done file written above.
  ASSERT_TRUE(dos::SaveInPlaceRecord(
      {"A:\\BIG.DAT", 250000, static_cast<std::int64_t>(offset), dos::BlockHash(original.data() + offset, block)}));
  std::deque<uitest::Step> steps = {Key(' '), Key('F')};
  Type(steps, password + "\r");
  bool held = false;
  steps.push_back(Look([&] {
    held = true;
    EXPECT_EQ(RowText(18, 10, 80), "Finishing the encryption stopped at byte 12,282 of 250,000.");
    EXPECT_EQ(RowText(19, 10, 80), "Finished.  Press any key.");
    EXPECT_EQ(Attr(18, 10), 14);
    EXPECT_EQ(RowText(12, 15, 69), "File Name to encrypt: BIG.DAT");
  }));
  steps.push_back(Key('x'));
  RunList("A:\\", std::move(steps));
  EXPECT_TRUE(held) << "no key wait after the finished run";
  EXPECT_TRUE(scratch_.Read("a/BIG.DAT") == scrambled);
  // Nothing is left to finish: the next Fix restores the file, without a word.
  steps = {Key(' '), Key('F')};
  Type(steps, password + "\r");
  steps.push_back(Look([&] { EXPECT_EQ(RowText(18, 10, 80), "") << "said again"; }));
  RunList("A:\\", std::move(steps));
  EXPECT_TRUE(scratch_.Read("a/BIG.DAT") == original);
}

// On a host folder a stopped run can be a gigabyte in: the line that says so starts further
// left so that it ends in the last column, never wrapping onto the row of "Finished.".
// (A sparse file of 1,000,010,000 bytes; blocks of 4096 - N mod 7 = 4093, the run stopped
// at block 244,320.)
TEST_F(RenameAndFix, AGigabyteStoppedRunIsSaidOnOneRow) {
  const std::string password = "Se cret";
  // 244,320 blocks of 4093 bytes make 1,000,001,760, so just 8,240 bytes are left to finish
  // despite the size of the file.
  constexpr std::int64_t kLength = 1000010000, kBlock = 4093, kOffset = 244320 * kBlock;
  WriteC("HUGE.DAT", "");
  std::filesystem::resize_file(C("HUGE.DAT"), kLength);
  // The bytes of a file grown by resizing read as zeros, so a block of zeros gives the hash the
  // record needs.
  const std::string zeros(kBlock, '\0');
  ASSERT_TRUE(dos::SaveInPlaceRecord({"C:\\HUGE.DAT", kLength, kOffset, dos::BlockHash(zeros.data(), zeros.size())}));
  std::deque<uitest::Step> steps = {Key(' '), Key('F')};
  Type(steps, password + "\r");
  bool held = false;
  steps.push_back(Look([&] {
    held = true;
    EXPECT_EQ(RowText(17), "");
    // The sentence is 72 characters long: starting in column 9 it ends exactly in column 80. The
    // "Finished." line keeps its usual start in column 10.
    EXPECT_EQ(RowText(18), std::string(8, ' ') +
                               "Finishing the encryption stopped at byte 1,000,001,760 of 1,000,010,000.");
    EXPECT_EQ(Attr(18, 9), 14);
    EXPECT_EQ(RowText(19), std::string(9, ' ') + "Finished.  Press any key.");
    EXPECT_EQ(RowText(20), "");
  }));
  steps.push_back(Key('x'));
  RunList("C:\\", std::move(steps));
  EXPECT_TRUE(held) << "no key wait after the finished run";
  EXPECT_EQ(std::filesystem::file_size(C("HUGE.DAT")), static_cast<std::uintmax_t>(kLength));
}

}  // namespace
