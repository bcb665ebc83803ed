#include <gtest/gtest.h>

#include <string>

#include "platform/drives/DiskCapacity.h"
#include "platform/drives/image/ImageMedium.h"
#include "platform/drives/Trash.h"
#include "screen/ShellScenario.h"
#include "support/HostTools.h"

namespace {

// The diskette change key at the main menu: the title names the medium now in A:, the key
// never reaches the module, and the screen stays as it was.
class DisketteChangeScreen : public shelltest::ShellScenario {
 protected:
  DisketteChangeScreen() {
    WriteConfig(shelltest::kColourConfig);
    platform::drives::TrashReport report;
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

namespace {

// A copy of marked files that fills one diskette image: at the copy's "Disk full" prompt the
// change key puts the second image in, and the rest of the files go there.
class SpanningCopyScreen : public shelltest::ShellScenario {
 protected:
  SpanningCopyScreen() {
    WriteConfig(shelltest::kColourConfig);
    scratch_.Write("C/DOCS/A.TXT", std::string(200000, 'a'));
    scratch_.Write("C/DOCS/B.TXT", std::string(200000, 'b'));
    scratch_.Write("C/HOME/CDIRTREE.001", "C:\\DOCS\r\n");
    scratch_.Write("C/HOME/CDIRTREE.002", "ROOT\xC4\xBF\r\n     \xC3\xC4" "DOCS\r\n");
    platform::drives::TrashReport report;
    platform::drives::FormatImage(scratch_ / "one.img", false, *platform::drives::FindDiskFormat("360K"), report);
    platform::drives::FormatImage(scratch_ / "two.img", false, *platform::drives::FindDiskFormat("360K"), report);
  }
};

TEST_F(SpanningCopyScreen, TheChangeKeyAtDiskFullPutsTheNextImageIn) {
  const auto result = Run(
      "key Down Enter\nkey Down Down Enter\nwait Your Choice\nkey Down Enter\nwait Path: C:\\DOCS\n"
      "key Space Space c\nwait Choose Target Drive\nkey Enter\nwait Continue Anyway\nkey y\nwait Command:\nkey c\n"
      "wait Disk full\nsnap full\nkey 0:97\nkey Enter\nwait Path: C:\\DOCS\nsnap after\n"
      "key Esc\nwait Your Choice\nkey Esc\nwait Drive Menu\nkey Esc\nwait DOS/Disk Utility\nkey Esc\n",
      "ZU", {"--drive", "A=" + scratch_ / "one.img" + "|" + scratch_ / "two.img"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The media first, then the file list's entry under the cursor.
  EXPECT_EQ(Snap("full").Info("title"), "dosutil - A: one.img (1/2) - C:\\DOCS\\B.TXT");
  EXPECT_EQ(Snap("after").Info("title"), "dosutil - A: two.img (2/2) - C:\\DOCS\\B.TXT");
  const auto mtype = [&](const std::string& image, const std::string& name) {
    return testsupport::RunHostTool("mtype", {"-i", scratch_ / image, "::" + name}).out;
  };
  EXPECT_EQ(mtype("one.img", "A.TXT"), std::string(200000, 'a'));
  EXPECT_EQ(mtype("two.img", "B.TXT"), std::string(200000, 'b'));
  EXPECT_TRUE(testsupport::FsckClean(scratch_ / "one.img"));
  EXPECT_TRUE(testsupport::FsckClean(scratch_ / "two.img"));
}

}  // namespace
