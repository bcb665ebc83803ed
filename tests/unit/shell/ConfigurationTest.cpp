/*
 * Checks how four items in CONFIG.IFO become the home drive, home directory, screen mode and home
 * path. Each case writes the file into a scratch folder standing for C:, runs the reader, and
 * compares the globals it sets and the run-time errors it raises on the way. The results and the
 * error list are global, so they are reset before a read whose outcome depends on them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/drives/DriveMap.h"
#include "rt/RunTimeErrors.h"
#include "support/RaisedErrors.h"
#include "support/TestSupport.h"
#include "ui/Configuration.h"

namespace {

using testsupport::Raised;

// `raised` lists the expected error numbers in the order they come.
struct ConfigCase {
  const char* what;
  std::string content;  // null-free text; "-" for no file at all
  const char* drive;
  const char* dir;
  const char* mode;
  const char* homePath;
  std::vector<int> raised;
};

class ReadConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.MakeDir("C/HOME");
    platform::drives::ConfigureDrives({{2, scratch_ / "C", false, ""}});
    // Makes C:\HOME the current directory, where the cases put their CONFIG.IFO.
    platform::drives::SetCurrentDirectoryOf(2, "HOME");
    testsupport::RecordRaisedErrors();
  }
  void TearDown() override {
    rt::SetErrorHandler(nullptr);
    platform::drives::ConfigureDrives({});
  }
  testsupport::ScratchDir scratch_;
};

// Reading goes on after an error, and each missing item is empty. With "C:,ZOLT" the third and
// fourth reads each raise 62. With no file the open raises 53 and the four reads then raise 52
// each. The path is the drive, a backslash and the directory, so it is "\" when both are empty.
TEST_F(ReadConfigurationTest, FourItemsReadAlikeInEveryLayout) {
  const ConfigCase cases[] = {
      {"four lines", "C:\r\nZOLT\r\nB&W\r\n1\r\n", "C:", "ZOLT", "B&W", "C:\\ZOLT", {}},
      {"quoted, one line", "\"C:\",\"ZOLT\",\"B&W\",\"1\"\r\n", "C:", "ZOLT", "B&W", "C:\\ZOLT", {}},
      {"quoted, four lines", "\"C:\"\n\"ZOLT\"\n\"B&W\"\n\"1\"\n", "C:", "ZOLT", "B&W", "C:\\ZOLT", {}},
      {"blanks before items", "  C:,   ZOLT\r\n B&W,1", "C:", "ZOLT", "B&W", "C:\\ZOLT", {}},
      {"a blank after B&W stays", "C:\r\nZOLT\r\nB&W \r\n1\r\n", "C:", "ZOLT", "B&W ", "C:\\ZOLT", {}},
      {"a quoted comma", "\"D:\",\"A,B\",\"COLOR\",\"\"\r\n", "D:", "A,B", "COLOR", "D:\\A,B", {}},
      {"more than four items", "C:,ZOLT,X,1,MORE,\"AND MORE\"\r\nNEXT\r\n", "C:", "ZOLT", "X", "C:\\ZOLT", {}},
      {"a deeper home", "C:\r\nZOLT\\MENU\r\n\r\n0\r\n", "C:", "ZOLT\\MENU", "", "C:\\ZOLT\\MENU", {}},
      {"two items", "C:,ZOLT\r\n", "C:", "ZOLT", "", "C:\\ZOLT", {62, 62}},
      {"empty file", "", "", "", "", "\\", {62, 62, 62, 62}},
      {"no file", "-", "", "", "", "\\", {53, 52, 52, 52, 52}},
  };
  for (const ConfigCase& c : cases) {
    if (c.content == "-") {
      std::remove((scratch_ / "C/HOME/CONFIG.IFO").c_str());
    } else {
      scratch_.Write("C/HOME/CONFIG.IFO", c.content);
    }
    // Proves that all four are assigned even when the reads fail; an old value must not survive.
    ui::HomeDrive = ui::HomeDir = ui::ScreenMode = ui::HomePath = "stale";
    Raised().clear();
    ui::ReadConfiguration();
    EXPECT_EQ(ui::HomeDrive, c.drive) << c.what;
    EXPECT_EQ(ui::HomeDir, c.dir) << c.what;
    EXPECT_EQ(ui::ScreenMode, c.mode) << c.what;
    EXPECT_EQ(ui::HomePath, c.homePath) << c.what;
    EXPECT_EQ(Raised(), c.raised) << c.what;
  }
}

// An item longer than the longest string is refused with the run-time's error 15 and read
// as empty; the items after it read as usual.
TEST_F(ReadConfigurationTest, HugeOrBinaryFilesAreReadWithoutTrouble) {
  scratch_.Write("C/HOME/CONFIG.IFO", std::string(100000, 'A') + "\r\nZOLT\r\nB&W\r\n0\r\n");
  Raised().clear();
  ui::ReadConfiguration();
  EXPECT_EQ(ui::HomeDrive, "");
  EXPECT_EQ(ui::HomeDir, "ZOLT");
  EXPECT_EQ(ui::ScreenMode, "B&W");
  EXPECT_EQ(Raised(), std::vector<int>{rt::kRtStringTooLong});

  // Exactly the longest length: 32,767 characters are kept whole and raise nothing.
  scratch_.Write("C/HOME/CONFIG.IFO", std::string(32767, 'A') + "\r\nZOLT\r\nB&W\r\n0\r\n");
  Raised().clear();
  ui::ReadConfiguration();
  EXPECT_EQ(ui::HomeDrive.size(), 32767u);
  EXPECT_EQ(ui::HomeDir, "ZOLT");
  EXPECT_TRUE(Raised().empty());

  std::string binary;
  // The sequence starts with 13, a CR, so the first item is already an empty one.
  for (int i = 0; i < 65536; ++i) binary += static_cast<char>((i * 7919 + 13) % 256);
  scratch_.Write("C/HOME/CONFIG.IFO", binary);
  Raised().clear();
  ui::ReadConfiguration();
  // What the bytes yield is left open; only the way the path is put together must hold.
  EXPECT_EQ(ui::HomePath, ui::HomeDrive + "\\" + ui::HomeDir);
  // The data may end before four items are read, so 62 is allowed, any number of times, and no
  // other error is.
  for (const int number : Raised()) EXPECT_EQ(number, 62);
}

}  // namespace
