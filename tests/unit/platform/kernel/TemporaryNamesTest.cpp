// The temporaries' one form and the first free name of it in a directory, on a directory
// drive and an image.

#include <gtest/gtest.h>

#include <string>

#include "platform/drives/Trash.h"
#include "platform/drives/image/ImageMedium.h"
#include "platform/kernel/TemporaryNames.h"
#include "support/ScratchDrives.h"

namespace {

namespace kernel = platform::kernel;
namespace drives = platform::drives;

// Puts the same questions about temporary names to C:, a host directory, and A:, a freshly
// formatted image, so both kinds of drive must give the same answers. The directory and the image
// have to exist before Map ties drives 2 and 0 to them.
class TemporaryNames : public testsupport::KernelDrives {
 protected:
  void SetUp() override {
    KernelDrives::SetUp();
    scratch.MakeDir("c");
    drives::TrashReport report;
    ASSERT_EQ(drives::FormatImage(scratch / "a.img", false, *drives::FindDiskFormat("1.44M"), report), 0);
    Map({{2, scratch / "c", false, {}}, {0, scratch / "a.img", false, {}}});
  }
};

TEST_F(TemporaryNames, TheFirstNameNoEntryHoldsAndNoneWhereTheDirectoryIsMissing) {
  for (const char* drive : {"C:", "A:"}) {
    SCOPED_TRACE(drive);
    const std::string root = std::string(drive) + "\\";
    std::string path;
    ASSERT_EQ(kernel::FreeTemporaryPath(root, path), kernel::kOk);
    EXPECT_EQ(path, root + "~DU00001.$$$");
    ASSERT_EQ(WriteFile(root + "~DU00001.$$$", "1"), 0);
    ASSERT_EQ(WriteFile(root + "~DU00003.$$$", "3"), 0);
    ASSERT_EQ(kernel::MakeDirectory(root + "~DU00002.$$$"), 0);  // a directory holds the name too
    // Files hold 00001 and 00003 and a directory holds 00002, so 00004 is the first free; a search
    // that passed over directories would answer 00002.
    ASSERT_EQ(kernel::FreeTemporaryPath(root, path), kernel::kOk);
    EXPECT_EQ(path, root + "~DU00004.$$$");
    // A marker value, to show that a failed call leaves the caller's path alone.
    path = "unchanged";
    EXPECT_EQ(kernel::FreeTemporaryPath(root + "NONE\\", path), kernel::kPathNotFound);
    EXPECT_EQ(path, "unchanged");
  }
  EXPECT_TRUE(kernel::IsTemporaryName("~DU00004.$$$"));
  EXPECT_FALSE(kernel::IsTemporaryName("~DU0004.$$$"));
}

}  // namespace
