/*
 * Checks that the module refuses to run when its command line lacks the proper launch tag, and
 * that the refusal prints one message row and leaves the configuration alone. Marker values in two
 * globals would show a start that went too far.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/CommandTail.h"
#include "platform/pc/VideoMemory.h"
#include "shell/Startup.h"
#include "ui/Configuration.h"
#include "ui/Mouse.h"
#include "support/ScreenProbe.h"

namespace {

using uitest::Chars;

const std::string kNotLaunched = "This module can only be used as part of quorvane ZOLT (TM) V5.1";

TEST(Startup, WithoutTheLaunchTagOnlyTheMessageOnTheFirstRow) {
  const char* lines[] = {"", "ZU X", "ZUZU", "Z", "XU", "ZU,", "-- ZU", "/ZU"};
  for (const char* line : lines) {
    // The screen starts full of 0xB0 cells, so blank rows 2 to 25 prove it was cleared.
    uitest::ClearScreen('\xB0', 0x09);
    platform::kernel::SetModuleCommandLine(line);
    ui::MousePresent = 5;  // not touched
    ui::HomeDrive = "untouched";
    EXPECT_NE(shell::ModuleMain(), 0) << '"' << line << '"';
    EXPECT_EQ(Chars(1, 1, 80), kNotLaunched + std::string(80 - kNotLaunched.size(), ' ')) << line;
    for (int row = 2; row <= 25; ++row) ASSERT_EQ(Chars(row, 1, 80), std::string(80, ' ')) << line;
    EXPECT_EQ(ui::MousePresent, 5) << line;
    EXPECT_EQ(ui::HomeDrive, "untouched") << line;
  }
  ui::MousePresent = 0;
  ui::HomeDrive.clear();
  platform::kernel::SetModuleCommandLine("");
}

}  // namespace
