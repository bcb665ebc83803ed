// FORMAT and DISKCOPY on drives that hold diskette images: a fresh FAT12 file system of the
// asked format, a sector-for-sector copy between images, a file copy between an image and a
// directory, and one drive with two images swapped by the change key at the prompts.

#include <gtest/gtest.h>
#include <unistd.h>

#include "DiskCopyProgram.h"
#include "FormatProgram.h"
#include "ToolConsole.h"
#include "platform/drives/DiskCapacity.h"
#include "platform/drives/MediaSlots.h"
#include "platform/drives/image/ImageMedium.h"
#include "platform/kernel/Medium.h"
#include "support/HostTools.h"
#include "support/ScratchDrives.h"
#include "support/TrashHome.h"

namespace {

namespace kernel = platform::kernel;
namespace drives = platform::drives;

testsupport::RunResult RunTool(const std::string& name, std::vector<std::string> args) {
  return testsupport::RunHostTool(name, std::move(args));
}

class ImageDiskTools : public testsupport::KernelDrives {
 protected:
  void SetUp() override {
    KernelDrives::SetUp();
    platform::drives::TrashReport report;
    ASSERT_EQ(drives::FormatImage(scratch / "one.img", false, *drives::FindDiskFormat("720K"), report), 0);
    ASSERT_EQ(drives::FormatImage(scratch / "two.img", false, *drives::FindDiskFormat("1.44M"), report), 0);
  }
  int Run(int (*program)(const std::vector<std::string>&, tools::ToolConsole&), const std::vector<std::string>& words,
          const std::string& keys) {
    tools::ScriptedConsole console(keys);
    const int status = program(words, console);
    output = console.output();
    return status;
  }
  testsupport::TrashHome trash{scratch};
  std::string output;
};

TEST_F(ImageDiskTools, FormatWritesTheAskedFormatIntoTheImage) {
  Map({{2, scratch / "c", false, {}}, {0, scratch / "one.img", false, {}}, {1, scratch / "new.img", false, {}}});
  ASSERT_EQ(WriteFile("A:\\OLD.TXT", "old"), 0);
  ASSERT_EQ(Run(tools::RunFormat, {"A:/4"}, "\nN"), 0) << output;
  EXPECT_NE(output.find("Formatting 360K"), std::string::npos) << output;
  EXPECT_NE(output.find("362,496 bytes available on disk"), std::string::npos) << output;
  EXPECT_NE(output.find("trash"), std::string::npos) << output;
  const auto info = RunTool("minfo", {"-i", scratch / "one.img", "::"});
  EXPECT_NE(info.out.find("media descriptor byte: 0xfd"), std::string::npos) << info.out;
  EXPECT_EQ(RunTool("fsck.fat", {"-n", scratch / "one.img"}).status, 0);
  EXPECT_EQ(RunTool("mtype", {"-i", trash.Files("one.img"), "::OLD.TXT"}).out, "old");
  // A missing image is made, in the drive's default format; /N:9/T:80 is 720K.
  ASSERT_EQ(Run(tools::RunFormat, {"B:", "/N:9/T:80"}, "\nN"), 0) << output;
  EXPECT_NE(output.find("730,112 bytes available on disk"), std::string::npos) << output;
  EXPECT_EQ(RunTool("fsck.fat", {"-n", scratch / "new.img"}).status, 0);
}

TEST_F(ImageDiskTools, DiskCopyBetweenImagesIsByteForByte) {
  Map({{2, scratch / "c", false, {}}, {0, scratch / "one.img", false, {}}, {1, scratch / "two.img", false, {}}});
  ASSERT_EQ(kernel::MakeDirectory("A:\\SUB"), 0);
  ASSERT_EQ(WriteFile("A:\\SUB\\FILE.DAT", std::string(40000, 'f')), 0);
  const std::string oldTarget = scratch.Read("two.img");
  ASSERT_EQ(Run(tools::RunDiskCopy, {"A:", "B:"}, " N"), 0) << output;
  EXPECT_EQ(scratch.Read("two.img"), scratch.Read("one.img"));  // the 720K image, format and all
  EXPECT_EQ(kernel::MediumFormat(1), drives::FindDiskFormat("720K"));
  EXPECT_EQ(ReadFile("B:\\SUB\\FILE.DAT").size(), 40000u);
  EXPECT_TRUE(scratch.Read("data/Trash/files/two.img") == oldTarget);  // the old target, whole
}

TEST_F(ImageDiskTools, DiskCopyBetweenAnImageAndADirectoryCopiesTheFiles) {
  scratch.MakeDir("dir");
  Map({{2, scratch / "c", false, {}}, {0, scratch / "one.img", false, {}}, {1, scratch / "dir", false, "1.44M"}});
  ASSERT_EQ(WriteFile("A:\\NOTE.TXT", "note"), 0);
  ASSERT_EQ(Run(tools::RunDiskCopy, {"A:", "B:"}, " N"), 0) << output;
  EXPECT_EQ(scratch.Read("dir/NOTE.TXT"), "note");
  ASSERT_EQ(Run(tools::RunDiskCopy, {"B:", "A:"}, " N"), 0) << output;
  EXPECT_EQ(ReadFile("A:\\NOTE.TXT"), "note");
  EXPECT_EQ(RunTool("fsck.fat", {"-n", scratch / "one.img"}).status, 0);
}

TEST_F(ImageDiskTools, OneDriveWithTwoImagesIsSwappedByTheChangeKey) {
  drives::DriveMapping a{0, scratch / "one.img", false, {}};
  a.media = {scratch / "one.img", scratch / "two.img"};
  Map({{2, scratch / "c", false, {}}, a});
  ASSERT_EQ(WriteFile("A:\\SOURCE.TXT", "from one"), 0);
  // Source prompt: any key. Target prompt: the change key, then any key.
  ASSERT_EQ(Run(tools::RunDiskCopy, {"A:", "A:"}, std::string(" ") + "\x1c" + " N"), 0) << output;
  EXPECT_NE(output.find("Drive A: now holds two.img"), std::string::npos) << output;
  EXPECT_EQ(drives::CurrentSlotOf(0), 1);
  EXPECT_EQ(scratch.Read("two.img"), scratch.Read("one.img"));
  EXPECT_EQ(ReadFile("A:\\SOURCE.TXT"), "from one");  // now on the second image too
}

// A hard-disk image's partition has no capacity to format and is no diskette to copy: both
// programs refuse it with their fixed-disk message and change nothing.
TEST_F(ImageDiskTools, FormatAndDiskCopyRefuseAHardDiskImagesDrive) {
  const std::string disk = scratch / "hd.img";
  ASSERT_EQ(testsupport::Run({"/bin/sh", "-c",
                              "truncate -s 8M '" + disk + "' && echo 'start=2048, type=1' | sfdisk -q '" + disk + "'"})
                .status,
            0);
  ASSERT_EQ(RunTool("mkfs.fat", {"-F", "12", "--offset", "2048", disk, "3072"}).status, 0);
  Map({{2, scratch / "c", false, {}}, {0, scratch / "one.img", false, {}}, {3, disk, false, {}}});
  ASSERT_EQ(WriteFile("D:\\KEEP.TXT", "kept"), 0);
  const std::string hardDisk = scratch.Read("hd.img"), diskette = scratch.Read("one.img");
  EXPECT_NE(Run(tools::RunFormat, {"D:"}, "\nN"), 0);
  EXPECT_NE(output.find("Drive D: is a hard disk. FORMAT formats diskette drives only;\nnothing was changed."),
            std::string::npos)
      << output;
  for (const std::vector<std::string>& words : {std::vector<std::string>{"D:", "A:"}, {"A:", "D:"}}) {
    EXPECT_NE(Run(tools::RunDiskCopy, words, " N"), 0);
    EXPECT_NE(output.find("Drive D: is a hard disk.\nDISKCOPY copies diskettes only."), std::string::npos) << output;
  }
  EXPECT_EQ(scratch.Read("hd.img"), hardDisk);
  EXPECT_EQ(scratch.Read("one.img"), diskette);
  EXPECT_EQ(ReadFile("D:\\KEEP.TXT"), "kept");
}

}  // namespace
