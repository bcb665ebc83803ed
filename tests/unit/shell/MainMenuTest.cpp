/*
 * Runs the main menu loop on a prepared keyboard buffer, then checks what stays on the screen and
 * what became of the open files. The fixture builds a scratch drive C: with HOME as its current
 * directory, so the bare name NOTES.TXT resolves there. TearDown closes the files while the drive
 * map still stands and puts back the process-wide state it shares with other tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/drives/DriveMap.h"
#include "platform/pc/KeyboardBuffer.h"
#include "rt/RunTimeErrors.h"
#include "rt/TextFiles.h"
#include "ui/ColorSchemeSelect.h"
#include "shell/MainMenu.h"
#include "support/RaisedErrors.h"
#include "support/TestSupport.h"
#include "ui/Configuration.h"
#include "support/ScreenProbe.h"

namespace {

using testsupport::Raised;

class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.MakeDir("C/HOME");
    scratch_.Write("C/HOME/NOTES.TXT", "one\r\ntwo\r\n");
    platform::drives::ConfigureDrives({{2, scratch_ / "C", false, ""}});
    platform::drives::SetCurrentDirectoryOf(2, "HOME");
    ui::ScreenMode = "COLOR";
    ui::SelectColorScheme();
    uitest::ClearScreen();
    testsupport::RecordRaisedErrors();
  }
  void TearDown() override {
    rt::CloseAllText();
    rt::SetErrorHandler(nullptr);
    platform::drives::ConfigureDrives({});
    platform::keyboard::Clear();
  }
  testsupport::ScratchDir scratch_;
};

TEST_F(MainMenuTest, EscMarksTheHighlightedItemClosesEveryFileAndEnds) {
  ASSERT_TRUE(rt::OpenText(1, "NOTES.TXT", rt::FileMode::kInput));
  ASSERT_TRUE(rt::OpenText(7, "NOTES.TXT", rt::FileMode::kInput));
  // The keys are queued first because the loop is called directly and nothing could type while it
  // runs.
  uitest::ExtendedKey(platform::scan::kDown);
  uitest::ExtendedKey(platform::scan::kDown);
  uitest::Key('\x1B');
  shell::MainMenuLoop();
  // The chosen item stays marked: character 16 in ValueColor at (MenuRow, 27).
  EXPECT_EQ(uitest::Chars(7, 27, 1), "\x10");
  EXPECT_EQ(uitest::Attr(7, 27), 10);
  EXPECT_EQ(uitest::Chars(5, 27, 1), " ");
  // Both channels were closed: reading them is a bad file number now, opening them works.
  std::string line;
  EXPECT_FALSE(rt::ReadLine(1, line));
  EXPECT_FALSE(rt::ReadLine(7, line));
  // Each failed read adds one 52 to the recorded errors.
  EXPECT_EQ(Raised(), (std::vector<int>{52, 52}));
  EXPECT_TRUE(rt::OpenText(1, "NOTES.TXT", rt::FileMode::kInput));
}

}  // namespace
