#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/DosKernel.h"
#include "platform/pc/Backend.h"
#include "platform/pc/KeyboardBuffer.h"
#include "rt/Console.h"
#include "ui/ColorSchemeSelect.h"
#include "shell/ErrorTrap.h"
#include "ui/ColorScheme.h"
#include "ui/Configuration.h"
#include "ui/DriveChecks.h"
#include "ui/Mouse.h"
#include "support/ScratchDrives.h"
#include "support/ScreenProbe.h"

namespace {

using uitest::Attr;
using uitest::AttrRun;
using uitest::Chars;

// Shade characters in an attribute the trap's texts do not use, so any cell it writes stands out.
constexpr int kBackdropAttr = 0x09;
const std::string kBackdropRow(80, '\xB0');

class ErrorTrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ScreenMode = "COLOR";
    ui::SelectColorScheme();
    uitest::ClearScreen('\xB0', kBackdropAttr);
    rt::ViewReset();
    rt::Locate(5, 5);
    rt::Color(3, 0);
  }
  // Drops keys a failed test may have left unread, so that they do not answer the next one.
  void TearDown() override { platform::keyboard::Clear(); }
};

// The window is the whole screen again: printing at row 1 lands there.
bool WindowIsWholeScreen() {
  // This writes to the screen, so callers use it after their checks of the cells. With a smaller
  // view still set, the "Z" would not land in the top left corner.
  rt::Locate(1, 1);
  rt::Print("Z");
  const bool whole = Chars(1, 1, 1) == "Z";
  return whole;
}

// The prompt's 34 characters fill columns 45 to 78. Its "<" falls on column 59, so ENTER alone,
// columns 60 to 64, is in colour 12, and columns 79 and 80 keep the backdrop.
void ExpectEnterPrompt(int number) {
  EXPECT_EQ(Chars(23, 45, 34), "Error.  Press <ENTER> to Continue.") << number;
  EXPECT_TRUE(AttrRun(23, 45, 15, 0x07)) << number;
  EXPECT_TRUE(AttrRun(23, 60, 5, 12)) << number;
  EXPECT_TRUE(AttrRun(23, 65, 14, 0x07)) << number;
  EXPECT_EQ(Chars(23, 79, 2), "\xB0\xB0") << number;
}

struct Report {
  int number;
  platform::PcKey key;  // the key that continues
  const char* row23;    // the text at column 20 (empty: none)
};

TEST_F(ErrorTrapTest, EachNumberShowsItsTextAndTheEnterPromptThenAnyKeyContinues) {
  const Report reports[] = {
      {76, {'x', 0}, "Path not found."},
      {61, {13, 0}, "Disk full."},
      {53, {27, 0}, "File not found."},
      {52, {0, platform::scan::kDown}, "Bad file name or number."},
      {64, {' ', 0}, "Bad file name."},
      {72, {'a', 0}, "Disk-Media."},
      {70, {'r', 0}, "Permission denied."},
      {62, {'q', 0}, ""},
      {5, {'1', 0}, ""},
  };
  for (const Report& report : reports) {
    // The framework runs SetUp once per test, not once per row; calling it again wipes the text of
    // the row before.
    SetUp();
    platform::keyboard::Push(report.key);
    platform::keyboard::Push({'!', 0});  // must be left for the caller
    // These errors ask no question, so the value set here must still be there afterwards.
    ui::OpStatus = ui::OpState::kGuarded;
    shell::ErrorTrap(report.number);
    const std::string text = report.row23;
    // Numbers 62 and 5 have no text of their own and show the prompt alone.
    if (text.empty()) {
      // Only the prompt: everything left of it is untouched.
      EXPECT_EQ(Chars(23, 1, 44), kBackdropRow.substr(0, 44)) << report.number;
      EXPECT_TRUE(AttrRun(23, 1, 44, kBackdropAttr)) << report.number;
    } else {
      EXPECT_EQ(Chars(23, 20, static_cast<int>(text.size())), text) << report.number;
      EXPECT_TRUE(AttrRun(23, 20, static_cast<int>(text.size()), 12)) << report.number;
      EXPECT_EQ(Chars(23, 1, 19), kBackdropRow.substr(0, 19)) << report.number;
    }
    ExpectEnterPrompt(report.number);
    EXPECT_EQ(Chars(24, 1, 80), kBackdropRow) << report.number;
    EXPECT_EQ(Chars(25, 1, 80), kBackdropRow) << report.number;
    EXPECT_EQ(ui::OpStatus, ui::OpState::kGuarded) << report.number;
    platform::PcKey left;
    ASSERT_TRUE(platform::keyboard::Poll(left)) << report.number;
    EXPECT_EQ(left.ascii, '!') << report.number;
    EXPECT_TRUE(WindowIsWholeScreen()) << report.number;
  }
}

// The first line takes columns 5 to 39, which leaves five untouched cells before the prompt at
// column 45. The second line goes on row 24, below the prompt.
TEST_F(ErrorTrapTest, AlreadyExistsTakesTwoLinesAtColumnFiveAndThePrompt) {
  platform::keyboard::Push({13, 0});
  ui::OpStatus = ui::OpState::kAborted;
  shell::ErrorTrap(75);
  EXPECT_EQ(Chars(23, 1, 4), "\xB0\xB0\xB0\xB0");
  EXPECT_EQ(Chars(23, 5, 35), "Directory or File may already exist");
  EXPECT_EQ(Chars(23, 40, 5), "\xB0\xB0\xB0\xB0\xB0");
  EXPECT_EQ(Chars(24, 5, 31), "or Directory may contain files.");
  EXPECT_TRUE(AttrRun(23, 5, 35, 12));
  EXPECT_TRUE(AttrRun(24, 5, 31, 12));
  ExpectEnterPrompt(75);
  EXPECT_EQ(Chars(25, 1, 80), kBackdropRow);
  EXPECT_EQ(ui::OpStatus, ui::OpState::kAborted);
  EXPECT_TRUE(WindowIsWholeScreen());
}

// `opStatus` is the expected state as a number, 0 for abort and 2 for retry.
struct Answer {
  int number;
  std::vector<platform::PcKey> keys;
  int opStatus;
};

TEST_F(ErrorTrapTest, DriveErrorsAskAbortOrRetryInEitherCase) {
  const Answer answers[] = {
      {71, {{'a', 0}}, 0},
      {71, {{'R', 0}}, 2},
      {57, {{'A', 0}}, 0},
      {57, {{'r', 0}}, 2},
      {71, {{'x', 0}, {13, 0}, {27, 0}, {0, platform::scan::kDown}, {'b', 0}, {'a', 0}}, 0},
  };
  ui::HomePath = "\\";
  for (const Answer& answer : answers) {
    SetUp();
    for (const auto& key : answer.keys) platform::keyboard::Push(key);
    // Must still be in the buffer afterwards: the trap may take the answer and the wrong keys
    // before it, but nothing behind it.
    platform::keyboard::Push({'!', 0});
    ui::OpStatus = ui::OpState::kGuarded;
    shell::ErrorTrap(answer.number);
    EXPECT_EQ(static_cast<int>(ui::OpStatus), answer.opStatus) << answer.number;
    platform::PcKey left;
    ASSERT_TRUE(platform::keyboard::Poll(left));
    EXPECT_EQ(left.ascii, '!') << "every key up to the answer is taken";
    EXPECT_TRUE(WindowIsWholeScreen());
  }
}

TEST_F(ErrorTrapTest, AbortRetryBoxCellByCell) {
  const struct {
    int number;
    const char* line;
  } boxes[] = {
      {71, " Disk drive not ready.  (A)bort  (R)etry "},
      {57, "   Disk read error.   (A)bort  (R)etry   "},
  };
  ui::HomePath = "\\";
  for (const auto& box : boxes) {
    SetUp();
    platform::keyboard::Push({'a', 0});
    shell::ErrorTrap(box.number);
    // Frame over rows 14-16, columns 18-62, white on AlertBackColor (red), no shadow.
    EXPECT_EQ(Chars(14, 18, 45), "\xC9" + std::string(43, '\xCD') + "\xBB");
    EXPECT_EQ(Chars(16, 18, 45), "\xC8" + std::string(43, '\xCD') + "\xBC");
    EXPECT_TRUE(AttrRun(14, 18, 45, 0x47));
    EXPECT_TRUE(AttrRun(16, 18, 45, 0x47));
    // Row 15 adds up to the same 45: a bar and a blank, 41 cells of text in columns 20 to 60, then
    // a blank and a bar.
    EXPECT_EQ(Chars(15, 18, 2), "\xBA ");
    EXPECT_EQ(Chars(15, 61, 2), " \xBA");
    EXPECT_TRUE(AttrRun(15, 18, 2, 0x47));
    EXPECT_TRUE(AttrRun(15, 61, 2, 0x47));
    EXPECT_EQ(Chars(17, 18, 45), std::string(45, '\xB0')) << "no shadow";
    EXPECT_EQ(Attr(17, 20), kBackdropAttr);
    // The line: 41 characters from column 20, "A" and "R" in KeyColor, the rest white on black.
    const std::string line = box.line;
    ASSERT_EQ(line.size(), 41u);
    EXPECT_EQ(Chars(15, 20, 41), line);
    for (int i = 0; i < 41; ++i) {
      // Only a letter followed by ")" counts as a key, and `i + 1 < 41` keeps that look ahead
      // inside the line.
      const bool key = (line[static_cast<std::size_t>(i)] == 'A' || line[static_cast<std::size_t>(i)] == 'R') &&
                       i + 1 < 41 && line[static_cast<std::size_t>(i) + 1] == ')';
      EXPECT_EQ(Attr(15, 20 + i), key ? 12 : 0x07) << box.number << " column " << 20 + i;
    }
    // Nothing on the bottom rows.
    EXPECT_EQ(Chars(23, 1, 80), kBackdropRow);
  }
}

// The steps run while the trap waits: the line is overwritten with dashes, "x" is refused, the
// second look must find the text back, and "R" ends the box.
TEST_F(ErrorTrapTest, AnswerOtherThanAOrRPrintsTheLineAgain) {
  ui::HomePath = "\\";
  bool repainted = false;
  auto backend = std::make_unique<uitest::ScriptedInput>(std::deque<uitest::Step>{
      uitest::Look([] {
        // Spoil the line; after the next key it must be printed again.
        rt::Locate(15, 20);
        rt::Color(7, 0);
        rt::Print(std::string(41, '-'));
      }),
      uitest::PressKey('x'),
      uitest::Look([&] { repainted = Chars(15, 20, 41) == " Disk drive not ready.  (A)bort  (R)etry "; }),
      uitest::PressKey('R'),
  });
  platform::InstallBackend(std::move(backend));
  shell::ErrorTrap(71);
  // Takes the scripted backend down before the results are checked; its steps refer to
  // `repainted`, a local of this test.
  platform::ShutdownBackend();
  EXPECT_TRUE(repainted);
  EXPECT_EQ(ui::OpStatus, ui::OpState::kRetrying);
}

// A left click on the "A" or the "R" of the box answers as the key does, in both boxes;
// clicks beside the letters, the right button and a button already down are ignored.
TEST_F(ErrorTrapTest, AClickOnAOrRAnswersTheBox) {
  struct Case {
    int number;
    int abortCol, retryCol;  // the letters' cells on row 15
  } cases[] = {{71, 45, 54}, {57, 43, 52}};
  // The columns follow from the text, which starts at column 20: in the box for 71 the "A" is at
  // offset 25, so column 45, and the "R" at offset 34, so column 54.
  ui::HomePath = "\\";
  for (const Case& c : cases) {
    for (const bool retry : {false, true}) {
      SCOPED_TRACE(std::to_string(c.number) + (retry ? " R" : " A"));
      SetUp();
      const int col = retry ? c.retryCol : c.abortCol;
      bool boxIntact = false;
      std::deque<uitest::Step> steps = {
          uitest::Mouse(15, col, 1),  // down before the box asks, held a while: not a click
          uitest::MouseStill(),       uitest::Mouse(15, col, 0),
      };
      // The cells on either side are the brackets, for instance columns 44 and 46 around the "A"
      // at 45. A press there must do nothing.
      for (const int ignored : {col - 1, col + 1}) {
        steps.push_back(uitest::Nothing());
        steps.push_back(uitest::Mouse(15, ignored, 1));
        steps.push_back(uitest::Nothing());
        steps.push_back(uitest::Mouse(15, ignored, 0));
      }
      steps.push_back(uitest::Nothing());
      steps.push_back(uitest::Mouse(15, col, 2));  // the right button
      steps.push_back(uitest::Nothing());
      steps.push_back(uitest::Mouse(15, col, 0));
      // If an earlier step had answered the box, this look would not be reached and `boxIntact`
      // would stay false.
      steps.push_back(uitest::Look([&] {
        boxIntact = Chars(14, 18, 1) == "\xC9" && Chars(16, 62, 1) == "\xBC" &&
                    Chars(15, 20, 41).find("(A)bort  (R)etry") != std::string::npos && Chars(17, 18, 45) == std::string(45, '\xB0');
      }));
      // The one real click: a fresh press of the left button on the letter, after it was seen up.
      steps.push_back(uitest::Mouse(15, col, 1));
      steps.push_back(uitest::Mouse(15, col, 0));
      // Should the click not answer, the other letter's key ends the box (and the test fails).
      steps.push_back(uitest::PressKey(retry ? 'a' : 'r'));
      auto backend = std::make_unique<uitest::ScriptedInput>(std::move(steps));
      // Fetched before the move below, after which `backend` no longer points to anything.
      const auto ranOut = backend->ranOut();
      platform::InstallBackend(std::move(backend));
      // Comes after the backend is installed, so that the mouse is looked for in the scripted
      // input.
      ui::MouseReset(ui::MousePresent);
      ui::OpStatus = ui::OpState::kGuarded;
      shell::ErrorTrap(c.number);
      platform::ShutdownBackend();
      // A global: cleared so that later tests run without a mouse.
      ui::MousePresent = 0;
      EXPECT_FALSE(*ranOut);
      EXPECT_TRUE(boxIntact) << "an ignored click answered or the box changed";
      EXPECT_EQ(ui::OpStatus, retry ? ui::OpState::kRetrying : ui::OpState::kAborted) << "the click on the letter was not taken";
    }
  }
}

// Descriptors this process holds on the folder (a drive's root).
int OpenOn(const std::string& folder) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == std::filesystem::path(folder)) ++count;
  }
  return count;
}

class ErrorTrapInARunTest : public testsupport::KernelDrives {
 protected:
  void SetUp() override {
    testsupport::KernelDrives::SetUp();
    ui::ScreenMode = "COLOR";
    ui::SelectColorScheme();
    scratch.Write("c/FILE.TXT", "x");
  }
  void TearDown() override {
    platform::ShutdownBackend();
    platform::keyboard::Clear();
    testsupport::KernelDrives::TearDown();
  }
};

// A run that keeps its drives open between requests lets go of them while the error screen
// waits for its key (a diskette may be changed meanwhile), and keeps them open again after.
TEST_F(ErrorTrapInARunTest, TheDrivesOfARunAreLetGoWhileTheErrorWaitsForItsKey) {
  const std::string root = std::filesystem::canonical(C()).string();
  const platform::kernel::DrivesHeldOpen held;
  std::vector<platform::kernel::FindData> matches;
  std::vector<std::string> subdirs;
  ASSERT_EQ(platform::kernel::WalkDirectory("C:\\", "*.*", subdirs, matches), platform::kernel::kOk);
  ASSERT_EQ(OpenOn(root), 1);
  for (const int number : {53, 71}) {  // the Enter prompt and the Abort/Retry box
    int openWhileAsked = -1;
    auto backend = std::make_unique<uitest::ScriptedInput>(std::deque<uitest::Step>{
        uitest::Look([&] { openWhileAsked = OpenOn(root); }), uitest::PressKey('r')});
    const auto ranOut = backend->ranOut();
    platform::InstallBackend(std::move(backend));
    ui::HomePath = "C:\\";
    shell::ErrorTrap(number);
    platform::ShutdownBackend();
    EXPECT_FALSE(*ranOut) << number;
    EXPECT_EQ(openWhileAsked, 0) << number;
    ASSERT_EQ(platform::kernel::WalkDirectory("C:\\", "*.*", subdirs, matches), platform::kernel::kOk);
    EXPECT_EQ(OpenOn(root), 1) << number << ": held again after the screen";
  }
}

}  // namespace
