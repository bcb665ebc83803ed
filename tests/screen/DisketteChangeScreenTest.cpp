#include <gtest/gtest.h>

#include <string>

#include "platform/drives/DiskCapacity.h"
#include "platform/drives/image/ImageMedium.h"
#include "platform/drives/Trash.h"
#include "screen/ShellScenario.h"

namespace {

// The diskette change key at the main menu: the title names the medium now in A:, the key
// never reaches the module, and the screen stays as it was.
class DisketteChangeScreen : public shelltest::ShellScenario {
 protected:
  DisketteChangeScreen() {
    WriteConfig(shelltest::kColourConfig);
    platform::trash::TrashReport report;
    platform::drives::FormatImage(scratch_ / "one.img", false, *platform::drives::FindDiskFormat("360K"), report);
    platform::drives::FormatImage(scratch_ / "two.img", false, *platform::drives::FindDiskFormat("1.44M"), report);
  }
};

TEST_F(DisketteChangeScreen, TheKeyChangesTheMediumAndTheTitleSaysWhichIsIn) {
  const std::string media = "A=" + scratch_ / "one.img" + "|" + scratch_ / "two.img" + "|-";
  const auto result = Run(
      "wait (ESC)   Quit\nsnap before\nkey 0:97\nsnap second\nkey 28:0\nsnap empty\nkey 0:97\nsnap again\nkey Esc\n",
      "ZU", {"--drive", media});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Snap("before").Info("title"), "dosutil - A: one.img (1/3)");
  EXPECT_EQ(Snap("second").Info("title"), "dosutil - A: two.img (2/3)");
  EXPECT_EQ(Snap("empty").Info("title"), "dosutil - A: no diskette (3/3)");
  EXPECT_EQ(Snap("again").Info("title"), "dosutil - A: one.img (1/3)");
  EXPECT_EQ(Snap("again").rows, Snap("before").rows);  // the module saw none of the keys
  EXPECT_EQ(Snap("again").attrs, Snap("before").attrs);
}

TEST_F(DisketteChangeScreen, WithoutSeveralMediaThereIsNoTitleAndTheKeysAreTheModules) {
  const auto result = Run("wait (ESC)   Quit\nkey 0:97\nsnap after\nkey Esc\n", "ZU", {"--drive", "A=" + scratch_ / "one.img"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Snap("after").Info("title"), "");
}

}  // namespace
