/*
 * Checks how the module starts: which command lines it accepts, how CONFIG.IFO picks the colour
 * scheme, and what happens when that file is missing or damaged. Most tests loop over cases, run
 * the module once for each, and read the scheme from the colour of one cell in the menu title. The
 * fixture writes no configuration itself, and the test of the missing file depends on that.
 */
#include <gtest/gtest.h>

#include <string>

#include "screen/ShellScenario.h"

namespace {

using shelltest::Cells;

class StartupScreen : public shelltest::ShellScenario {
 protected:
  // The colour of the menu title tells the scheme: KeyColor, 12 in colour, 7 in "B&W".
  int TitleAttr(const std::string& snapName) { return Snap(snapName).Attr(3, 28); }
};

TEST_F(StartupScreen, WithoutTheTagTheModuleEndsAtOnce) {
  WriteConfig(shelltest::kColourConfig);
  // A null line leaves out the "--" as well, while an empty one passes "--" with nothing after it.
  // The cast is needed because nullptr has a type of its own, and the list must have a single
  // element type.
  for (const char* line : {static_cast<const char*>(nullptr), "", "ZU MORE", "XX"}) {
    // Had the module asked for a key, the used-up script would end it with 124.
    const auto result = Run("", line);
    // The message must not stream a null pointer, so that case gets a text of its own.
    EXPECT_NE(result.status, 0) << (line ? line : "(no --)");
    EXPECT_NE(result.status, 124) << (line ? line : "(no --)");
    EXPECT_FALSE(HasSnap("end"));
  }
}

TEST_F(StartupScreen, TheTagInSmallLettersOrWithBlanksAroundIsTheTag) {
  WriteConfig(shelltest::kColourConfig);
  for (const char* line : {"ZU", "zu", " ZU "}) {
    const auto result = Run("wait (ESC)   Quit\nkey Esc\n", line);
    EXPECT_EQ(result.status, 0) << line << ": " << result.err;
  }
}

struct ConfigCase {
  const char* what;
  std::string content;
  int titleAttr;
};

// The third item decides, and only an exact B&W gives the plain scheme. Blanks after a comma are
// dropped, but a blank inside quotes belongs to the item, so "B&W " means colour.
TEST_F(StartupScreen, ScreenModeChoosesTheScheme) {
  const ConfigCase cases[] = {
      {"four lines", "C:\r\nHOME\r\nB&W\r\n0\r\n", 0x07},
      {"quoted on one line", "\"C:\",\"HOME\",\"B&W\",\"0\"\r\n", 0x07},
      {"one line, blanks after commas", "C:, HOME, B&W, 0\n", 0x07},
      {"small letters", "C:\r\nHOME\r\nb&w\r\n0\r\n", 0x0C},
      {"a blank added", "C:\r\nHOME\r\n\"B&W \"\r\n0\r\n", 0x0C},
      {"colour", "C:\r\nHOME\r\nCOLOR\r\n0\r\n", 0x0C},
      {"empty", "C:\r\nHOME\r\n\r\n0\r\n", 0x0C},
  };
  for (const ConfigCase& c : cases) {
    WriteConfig(c.content);
    const auto result = Run("wait (ESC)   Quit\nsnap menu\nkey Esc\n");
    ASSERT_EQ(result.status, 0) << c.what << ": " << result.err;
    EXPECT_EQ(TitleAttr("menu"), c.titleAttr) << c.what;
  }
}

// Five prompts need five keys: the first x answers the failed open, the next three lead from read
// 1 to read 4, and the last one lets the menu come up.
TEST_F(StartupScreen, MissingConfigShowsTheTrapsPromptsThenTheColourMenu) {
  // No CONFIG.IFO: the open fails (53), then each of the four reads.
  const auto result = Run(
      "wait Error.  Press <ENTER> to Continue.\nsnap open\nkey x\nsnap read1\nkey x\nkey x\nkey x\nsnap read4\nkey x\n"
      "wait (ESC)   Quit\nsnap menu\nkey Esc\n");
  ASSERT_EQ(result.status, 0) << result.err;
  const auto open = Snap("open");
  shelltest::ExpectCells(open, {23, 20, "File not found.", 0x0C}, "open");
  shelltest::ExpectCells(open, {23, 45, "Error.  Press <", 0x07}, "prompt");
  // "Error.  Press <" is 15 cells long from column 45, so ENTER begins at column 60.
  shelltest::ExpectCells(open, {23, 60, "ENTER", 0x0C}, "prompt key");
  shelltest::ExpectCells(Snap("read1"), {23, 20, "Bad file name or number.", 0x0C}, "first read");
  shelltest::ExpectCells(Snap("read4"), {23, 45, "Error.  Press <", 0x07}, "fourth read");
  EXPECT_EQ(TitleAttr("menu"), 0x0C);
}

TEST_F(StartupScreen, BrokenConfigNeverCrashesOrHangs) {
  std::string binary;
  // 7919 is odd, so any 256 steps in a row give every byte value once; 4096 bytes are 16 such
  // rounds, with zero bytes, line ends and quotes among them.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919 + 13) % 256);
  // The two cases that expect 0x07 show that the third item is still found after an overlong first
  // one, and that an open quote ends with its line.
  const ConfigCase cases[] = {
      {"binary", binary, 0x0C},
      {"a line of 100,000 characters", std::string(100000, 'A') + "\r\nHOME\r\nB&W\r\n0\r\n", 0x07},
      {"100,000 characters, no line end", std::string(100000, 'Q'), 0x0C},
      {"an unclosed quote", "\"C:\r\nHOME\r\nB&W\r\n", 0x07},
      {"two items", "C:,HOME\r\n", 0x0C},
      {"empty file", "", 0x0C},
  };
  for (const ConfigCase& c : cases) {
    WriteConfig(c.content);
    // Enough keys for every prompt the reads may raise; keys left over do nothing in the menu.
    const auto result = Run("key x x x x x\nwait (ESC)   Quit\nsnap menu\nkey Esc\n");
    ASSERT_EQ(result.status, 0) << c.what << ": " << result.err;
    EXPECT_EQ(TitleAttr("menu"), c.titleAttr) << c.what;
  }
}

}  // namespace
