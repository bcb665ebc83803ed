// Keys through the console: the poll's three answers, and line input with echo and
// Backspace, driven by an in-process headless script.

#include <gtest/gtest.h>

#include <string>

#include "platform/headless/HeadlessBackend.h"
#include "platform/pc/KeyboardBuffer.h"
#include "platform/pc/VideoMemory.h"
#include "rt/Console.h"
#include "rt/Keyboard.h"
#include "rt/ScreenMemory.h"
#include "support/TestSupport.h"

namespace {

// The key buffer, screen, colours and cursor are shared by the whole process, so SetUp puts each
// of them into a known state before a test installs its script.
class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::keyboard::Clear();
    platform::Video().Fill(platform::Cell{});
    // Hidden at the start, so that a test can see line input show the cursor and hide it again.
    platform::Video().cursor().hidden = true;
    rt::ViewReset();
    rt::Color(7, 0);
  }
  void TearDown() override { platform::ShutdownBackend(); }

  // The returned record holds the snapshots the script takes, to be read once the input call is
  // over. A script that does not parse fails the test with the parser's message.
  std::shared_ptr<const platform::HeadlessRecord> Script(const std::string& text) {
    std::string error;
    auto record = platform::InstallHeadlessScript(text, error);
    EXPECT_TRUE(record) << error;
    return record;
  }
  static std::string Text(int row, int col, int length) {
    std::string text;
    for (int c = col; c < col + length; ++c) text += static_cast<char>(rt::ScreenChar(row, c));
    return text;
  }
};

TEST_F(KeyboardTest, InkeyGivesNothingACharacterOrNulAndScan) {
  // "idle 1" accounts for the one empty poll before "a".
  Script("idle 1\nkey a\nkey Up\nkey F10\nkey Enter\n");
  EXPECT_EQ(rt::Inkey(), "");
  EXPECT_EQ(rt::Inkey(), "a");
  // The length is needed: without it the string would stop at its leading NUL and be empty.
  EXPECT_EQ(rt::Inkey(), std::string("\0\x48", 2));
  EXPECT_EQ(rt::Inkey(), std::string("\0\x44", 2));
  EXPECT_EQ(rt::WaitKey(), "\r");
}

TEST_F(KeyboardTest, LineInputEchoesAndEditsWithBackspace) {
  // "abc" fills columns 41 to 43, Backspace blanks 43 and "d" takes its place. Left adds nothing
  // to the line.
  auto record = Script("type abc\nsnap typing\nkey Backspace\ntype d\nkey Left Enter\n");
  rt::Color(14, 0);
  rt::Locate(13, 41);
  EXPECT_EQ(rt::LineInput(), "abd");
  EXPECT_EQ(Text(13, 41, 4), "abd ");
  EXPECT_EQ(rt::ScreenAttr(13, 42), 0x0E);

  testsupport::Snapshot typing;
  const platform::ScreenSnapshot& shot = record->snapshots.at("typing");
  ASSERT_TRUE(typing.Parse(shot.text, shot.attr, shot.info));
  EXPECT_EQ(typing.Text(13, 41, 3), "abc");
  EXPECT_EQ(typing.Info("cursor"), "13 44 shown");  // shown while the line is typed
  EXPECT_TRUE(platform::Video().cursor().hidden);  // and hidden again after it
  EXPECT_EQ(rt::CursorRow(), 14);                  // Enter ends the line
  EXPECT_EQ(rt::CursorCol(), 1);
}

TEST_F(KeyboardTest, BackspaceOnAnEmptyLineAndAcrossARowEnd) {
  // The first Backspace has nothing to delete and must not move left of column 79. Then "a" and
  // "b" fill columns 79 and 80 and "c" wraps to row 14, column 1. Two Backspaces remove "c" and,
  // back across the row end, "b", so "Z" lands in column 80.
  Script("key Backspace\ntype abc\nkey Backspace Backspace\ntype Z\nkey Enter\n");
  rt::Locate(13, 79);
  EXPECT_EQ(rt::LineInput(), "aZ");
  EXPECT_EQ(Text(13, 78, 3), " aZ");
  EXPECT_EQ(rt::ScreenChar(14, 1), ' ');
}

// With no Enter in the script, line input can only leave by the exception, and the "end" snapshot
// must hold what was typed until then.
TEST_F(KeyboardTest, AScriptUsedUpEndsTheRunInProcess) {
  auto record = Script("type ab\n");
  rt::Locate(1, 1);
  try {
    rt::LineInput();
    FAIL() << "line input returned without Enter";
  } catch (const platform::HeadlessScriptEnded& ended) {
    EXPECT_EQ(ended.snapshot(), "end");
  }
  testsupport::Snapshot end;
  const platform::ScreenSnapshot& shot = record->snapshots.at("end");
  ASSERT_TRUE(end.Parse(shot.text, shot.attr, shot.info));
  EXPECT_EQ(end.Text(1, 1, 3), "ab ");
}

}  // namespace
