/*
 * Checks how the drive checks and the error trap deal with missing diskettes, unknown drives and
 * ready drives, with scratch folders playing the part of the drives. A test queues or scripts the
 * key answers first, because the call under test reads them before it returns. Afterwards it
 * compares the abort flag, the shared OpStatus, the current directory of C: and the cells left on
 * the screen. The fixture installs the trap as the run-time error handler, so a failing directory
 * change inside the checks ends up in the trap's prompt.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "platform/drives/DriveMap.h"
#include "platform/pc/KeyboardBuffer.h"
#include "rt/Console.h"
#include "rt/RunTimeErrors.h"
#include "rt/Files.h"
#include "ui/ColorSchemeSelect.h"
#include "shell/ErrorTrap.h"
#include "support/TestSupport.h"
#include "ui/Configuration.h"
#include "ui/DriveChecks.h"
#include "support/ScreenProbe.h"

namespace {

using uitest::AttrRun;
using uitest::Chars;

constexpr int kC = 2;

// C: a plain drive with C:\HOME; A: a diskette drive with no diskette (its folder missing);
// B: a diskette drive with one. The error trap is installed, HomePath is C:\HOME and the
// current directory of C: is elsewhere.
class DriveChecksTest : public ::testing::Test {
 protected:
  // One test also calls this by hand between passes, so it has to work again on a fixture that is
  // already set up.
  void SetUp() override {
    scratch_.MakeDir("C/HOME");
    scratch_.MakeDir("C/OTHER");
    scratch_.MakeDir("B/DOCS");
    platform::drives::ConfigureDrives({{0, scratch_ / "A", false, "360K"},
                                    {1, scratch_ / "B", false, "1.44M"},
                                    {kC, scratch_ / "C", false, ""}});
    platform::drives::SetCurrentDirectoryOf(kC, "OTHER");
    ui::ScreenMode = "COLOR";
    ui::SelectColorScheme();
    ui::HomePath = "C:\\HOME";
    rt::SetErrorHandler(shell::ErrorTrap);
    // The shaded fill marks cells nobody has written to; the tests look for 0xB0 to show that no
    // prompt appeared.
    uitest::ClearScreen('\xB0', 0x09);
    rt::ViewReset();
  }
  // The back end, the handler, the drive map and the key buffer are global and would otherwise
  // leak into the next test.
  void TearDown() override {
    platform::ShutdownBackend();
    rt::SetErrorHandler(nullptr);
    platform::drives::ConfigureDrives({});
    platform::keyboard::Clear();
  }
  // Pushes plain characters with scan code 0. They must be queued before the call that is to read
  // them.
  void Keys(const std::string& keys) {
    for (const char k : keys) platform::keyboard::Push({static_cast<std::uint8_t>(k), 0});
  }
  const std::string& CurrentDirOfC() { return platform::drives::CurrentDirectoryOf(kC); }

  testsupport::ScratchDir scratch_;
};

TEST_F(DriveChecksTest, CheckDriveAbortOnADriveThatIsNotReady) {
  std::string path = "A:\\LETTERS\\ONE.TXT";
  int abortFlag = 0;
  // The 'a' answers the box and the '!' is a marker. Finding it still queued at the end shows that
  // the box came up once and took a single key.
  Keys("a!");
  ui::CheckDrive(path, abortFlag);
  EXPECT_EQ(abortFlag, 1);
  EXPECT_EQ(ui::OpStatus, ui::OpState::kAborted);
  // The change to home happens even when the user aborts: C: started in OTHER.
  EXPECT_EQ(CurrentDirOfC(), "HOME");
  EXPECT_EQ(path, "A:\\LETTERS\\ONE.TXT");
  EXPECT_EQ(Chars(15, 20, 41), " Disk drive not ready.  (A)bort  (R)etry ");
  platform::PcKey left;
  ASSERT_TRUE(platform::keyboard::Poll(left));
  EXPECT_EQ(left.ascii, '!');
}

TEST_F(DriveChecksTest, CheckDriveRetryAsksAgainUntilAbort) {
  int checks = 0;
  std::deque<uitest::Step> steps;
  for (const char key : {'R', 'x', 'r', 'A'}) {
    // The comparison adds 1 when the box is on the screen. A total of 4 means it was there before
    // each of R, x, r and A, so the x neither answered nor removed it.
    steps.push_back(uitest::Look([&] { checks += Chars(15, 20, 5) == " Disk"; }));
    steps.push_back(uitest::PressKey(key));
  }
  platform::InstallBackend(std::make_unique<uitest::ScriptedInput>(std::move(steps)));
  std::string path = "A:\\";
  int abortFlag = 0;
  ui::CheckDrive(path, abortFlag);
  EXPECT_EQ(checks, 4);
  EXPECT_EQ(abortFlag, 1);
  EXPECT_EQ(ui::OpStatus, ui::OpState::kAborted);
  EXPECT_EQ(CurrentDirOfC(), "HOME");
}

TEST_F(DriveChecksTest, CheckDriveOnAReadyDriveLeavesTheFlagAndGoesHome) {
  for (const char* drivePath : {"B:\\DOCS\\X.TXT", "C:\\OTHER", "B:"}) {
    // The pass before left C: in HOME and the message on the screen, so both are put back;
    // otherwise the checks below could pass on old state.
    SetUp();
    std::string path = drivePath;
    // Neither 0 nor 1, so a write of either value to the flag would show. OpStatus likewise starts
    // as kAborted, so kGuarded has to come from the call.
    int abortFlag = 7;
    ui::OpStatus = ui::OpState::kAborted;
    ui::CheckDrive(path, abortFlag);
    EXPECT_EQ(abortFlag, 7) << drivePath;
    EXPECT_EQ(ui::OpStatus, ui::OpState::kGuarded) << drivePath;
    EXPECT_EQ(CurrentDirOfC(), "HOME") << drivePath;
    EXPECT_EQ(Chars(15, 20, 40), "   Checking Drive(s).  Please Wait !!   ") << drivePath;
    EXPECT_TRUE(AttrRun(15, 20, 40, 14)) << drivePath;
    // Row 23, column 45 is where the trap's general error prompt starts, as the test for Q: shows.
    EXPECT_EQ(Chars(23, 45, 6), "\xB0\xB0\xB0\xB0\xB0\xB0") << "no error prompt for " << drivePath;
  }
}

TEST_F(DriveChecksTest, CheckDriveCountsOtherErrorsAsSuccess) {
  // Q: is no drive: the change fails with an error the trap reports with its prompt.
  std::string path = "Q:\\";
  int abortFlag = 0;
  // Enter answers the general prompt, which then lets the check carry on to the home directory.
  Keys("\r");
  ui::CheckDrive(path, abortFlag);
  EXPECT_EQ(abortFlag, 0);
  EXPECT_EQ(ui::OpStatus, ui::OpState::kGuarded);
  EXPECT_EQ(CurrentDirOfC(), "HOME");
  EXPECT_EQ(Chars(23, 45, 15), "Error.  Press <");
}

TEST_F(DriveChecksTest, TestDriveReadyAppendsTheBackslashAndClearsTheScreen) {
  // A backslash is added only where the path lacks one, and the letter case stays as given, as
  // with b:.
  const struct {
    const char* in;
    const char* out;
  } paths[] = {{"B:", "B:\\"}, {"B:\\", "B:\\"}, {"B:\\DOCS", "B:\\DOCS\\"}, {"b:\\DOCS\\", "b:\\DOCS\\"}};
  for (const auto& p : paths) {
    // The screen is dirtied and the cursor moved on each pass, so blank rows can only come from
    // the call itself.
    uitest::ClearScreen('\xB0', 0x09);
    rt::Locate(10, 10);
    std::string path = p.in;
    int abortFlag = 0;
    ui::TestDriveReady(path, abortFlag);
    EXPECT_EQ(path, p.out);
    EXPECT_EQ(abortFlag, 0);
    for (int row = 1; row <= 25; ++row) ASSERT_EQ(Chars(row, 1, 80), std::string(80, ' ')) << p.in << " row " << row;
  }
}

TEST_F(DriveChecksTest, TestDriveReadyOnADriveThatIsNotReady) {
  // The message is expected at the caller's position and in the caller's colour, here row 3,
  // column 1 and attribute 11.
  rt::Locate(3, 1);
  rt::Color(11, 0);
  std::string path = "A:";
  int abortFlag = 0;
  // The x is ignored, the r tries again and fails again, and the a aborts.
  Keys("xra");
  ui::TestDriveReady(path, abortFlag);
  EXPECT_EQ(path, "A:\\");
  EXPECT_EQ(abortFlag, 1);
  EXPECT_EQ(Chars(3, 1, 25), "Read/Write Testing Drive.");
  EXPECT_TRUE(AttrRun(3, 1, 25, 11));
  // The box stays: frame white on red, the line with A and R in KeyColor.
  EXPECT_EQ(Chars(14, 18, 1), "\xC9");
  EXPECT_TRUE(AttrRun(14, 18, 45, 0x47));
  EXPECT_EQ(Chars(15, 20, 41), " Disk drive not ready.  (A)bort  (R)etry ");
  // The line starts at column 20, so the A of (A)bort falls on column 45 and the R of (R)etry on
  // 54. The 25 cells from 20 to 44 reach up to the first bracket and keep the plain colour.
  EXPECT_EQ(uitest::Attr(15, 45), 12);
  EXPECT_EQ(uitest::Attr(15, 54), 12);
  EXPECT_TRUE(AttrRun(15, 20, 25, 0x07));
  EXPECT_EQ(CurrentDirOfC(), "OTHER") << "no change of directory here";
}

TEST_F(DriveChecksTest, TestDriveReadyRetryFindsTheDisketteInserted) {
  // The first retry still finds no folder. The Look step then makes it while the second box is
  // waiting, so the next R succeeds.
  platform::InstallBackend(std::make_unique<uitest::ScriptedInput>(std::deque<uitest::Step>{
      uitest::PressKey('r'), uitest::Look([&] { scratch_.MakeDir("A"); }), uitest::PressKey('R')}));
  std::string path = "A:\\";
  int abortFlag = 0;
  ui::TestDriveReady(path, abortFlag);
  EXPECT_EQ(abortFlag, 0);
  EXPECT_EQ(Chars(15, 20, 41), std::string(41, ' ')) << "the screen was cleared";
}

}  // namespace

namespace {

TEST_F(DriveChecksTest, AFailingChangeBackHomeInsideTheTrapIsNotAskedAgain) {
  // HomePath on the drive with no diskette: the trap's own change back home fails too.
  ui::HomePath = "A:\\HOME";
  Keys("a!");
  shell::ErrorTrap(71);
  EXPECT_EQ(ui::OpStatus, ui::OpState::kAborted);
  platform::PcKey left;
  ASSERT_TRUE(platform::keyboard::Poll(left));
  EXPECT_EQ(left.ascii, '!') << "a second box took the key";
  // The trap is still the handler and still answers.
  Keys("r");
  // Poll has already taken the '!', so the queued 'r' is the first key the new box sees.
  rt::ChangeDir("A:\\");
  EXPECT_EQ(ui::OpStatus, ui::OpState::kRetrying);
}

}  // namespace

namespace {

TEST_F(DriveChecksTest, AfterAbortOrRetryTheCurrentDirectoryIsHome) {
  for (const char key : {'r', 'A'}) {
    for (const int number : {71, 57}) {
      // Each pass ends in HOME, so the directory is moved away again to make the next check mean
      // something.
      platform::drives::SetCurrentDirectoryOf(kC, "OTHER");
      Keys(std::string(1, key));
      shell::ErrorTrap(number);
      EXPECT_EQ(CurrentDirOfC(), "HOME") << key << " " << number;
      EXPECT_EQ(ui::OpStatus, key == 'r' ? ui::OpState::kRetrying : ui::OpState::kAborted);
    }
  }
}

}  // namespace
