/*
 * Checks that a floppy's format stays with the directory standing for the disk, whichever drive
 * that directory is mapped to. The fixture fills two directories and maps them as drives; the
 * tests then format, remap or write a record by hand, and read the outcome back through disk
 * figures, file calls and the host's files. Map, FormatMedium and MediumFormat count drives from 0
 * but GetDiskFigures counts from 1, so A: is 0 in the former and 1 in TotalBytes and FreeBytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/drives/DiskCapacity.h"
#include "platform/drives/MediumRecord.h"
#include "platform/kernel/Medium.h"
#include "support/ScratchDrives.h"
#include "support/TrashHome.h"

namespace {

namespace fs = std::filesystem;
namespace kernel = platform::kernel;
namespace drives = platform::drives;

class MediumTest : public testsupport::KernelDrives {
 protected:
  void SetUp() override {
    testsupport::KernelDrives::SetUp();
    scratch.Write("a/OLD.TXT", "old");
    scratch.Write("a/DOCS/NOTE.TXT", "note");
    scratch.Write("b/KEEP.TXT", "keep");
    // The third field write-protects the drive; the fourth is the capacity that counts while the
    // disk has no valid record of its own.
    Map({{0, scratch / "a", false, "1.44M"}, {1, scratch / "b", false, "1.44M"}, {2, scratch / "c", false, {}}});
  }
  std::uint64_t TotalBytes(int drive) {
    kernel::DiskFigures f;
    if (!kernel::GetDiskFigures(drive, f)) return 0;
    // Widening the first factor makes the whole product 64-bit. A failed query gives 0, which no
    // expected total here equals.
    return std::uint64_t{f.totalClusters} * f.sectorsPerCluster * f.bytesPerSector;
  }
  std::uint64_t FreeBytes(int drive) {
    kernel::DiskFigures f;
    if (!kernel::GetDiskFigures(drive, f)) return 0;
    return std::uint64_t{f.freeClusters} * f.sectorsPerCluster * f.bytesPerSector;
  }
  testsupport::TrashHome trash{scratch};
};

TEST_F(MediumTest, FormattingEmptiesTheDiskIntoTheTrashAndGivesItTheCapacity) {
  platform::drives::TrashReport report;
  ASSERT_EQ(kernel::FormatMedium(0, *drives::FindDiskFormat("720K"), report), kernel::kOk);
  // Only top-level entries count: OLD.TXT and DOCS make 2, and NOTE.TXT travels inside DOCS.
  EXPECT_EQ(report.entries.size(), 2u);
  EXPECT_EQ(scratch.Read("data/Trash/files/OLD.TXT"), "old");
  EXPECT_EQ(scratch.Read("data/Trash/files/DOCS/NOTE.TXT"), "note");
  // The disk shows nothing, not even its record, and has a fresh 720K disk's figures.
  EXPECT_TRUE(Find("A:\\*.*", 0x16).empty());
  EXPECT_EQ(TotalBytes(1), 730112u);
  EXPECT_EQ(FreeBytes(1), 730112u);
  // The drive beside it is untouched.
  EXPECT_EQ(ReadFile("B:\\KEEP.TXT"), "keep");
  EXPECT_EQ(TotalBytes(2), 1457664u);
}

TEST_F(MediumTest, TheDiskKeepsItsCapacityInAnotherMapping) {
  platform::drives::TrashReport report;
  ASSERT_EQ(kernel::FormatMedium(0, *drives::FindDiskFormat("360K"), report), kernel::kOk);
  ASSERT_EQ(WriteFile("A:\\NEW.TXT", std::string(1500, 'x')), 0);
  // Taken to B: (a 1.44M drive) and to D: (no capacity of its own): still a 360K disk
  // with one file of two 1,024-byte clusters on it.
  Map({{1, scratch / "a", false, "1.44M"}, {3, scratch / "a", false, {}}});
  EXPECT_EQ(TotalBytes(2), 362496u);
  EXPECT_EQ(FreeBytes(2), 362496u - 2048u);
  EXPECT_EQ(TotalBytes(4), 362496u);
  EXPECT_EQ(kernel::MediumFormat(3), drives::FindDiskFormat("360K"));
  EXPECT_EQ(Find("D:\\*.*", 0x16), (std::vector<std::string>{"NEW.TXT"}));
  // The full disk is the medium's: 360K holds no file of 400,000 bytes.
  std::size_t written = 0;
  // A full disk is not an error code: the call returns 0 and only the count tells, here 360,448 of
  // 400,000 bytes.
  EXPECT_EQ(WriteFile("B:\\BIG.DAT", std::string(400000, 'y'), &written), 0);
  EXPECT_EQ(written, 362496u - 2048u);
}

TEST_F(MediumTest, AMissingOrWriteProtectedDiskIsNotTouched) {
  platform::drives::TrashReport report;
  Map({{0, scratch / "gone", false, "1.44M"}, {1, scratch / "b", true, "1.44M"}});
  EXPECT_EQ(kernel::FormatMedium(0, *drives::FindDiskFormat("1.44M"), report), kernel::kNotReady);
  EXPECT_FALSE(fs::exists(scratch / "gone"));
  EXPECT_EQ(kernel::FormatMedium(1, *drives::FindDiskFormat("1.44M"), report), kernel::kWriteProtected);
  EXPECT_EQ(scratch.Read("b/KEEP.TXT"), "keep");
  EXPECT_FALSE(fs::exists(scratch / ("b/" + std::string(platform::drives::kMediumRecordName))));
  EXPECT_EQ(kernel::FormatMedium(5, *drives::FindDiskFormat("1.44M"), report), kernel::kInvalidDrive);
  // None of the three refusals may even create the trash directory.
  EXPECT_FALSE(fs::exists(trash.Dir()));
}

TEST_F(MediumTest, ARecordThatNamesNoFormatIsIgnored) {
  scratch.Write("a/" + std::string(platform::drives::kMediumRecordName), "size=999K\n");
  EXPECT_EQ(TotalBytes(1), 1457664u);
  // A CR before the line feed is accepted, and the rewritten record counts at once, without
  // mapping the drive again.
  scratch.Write("a/" + std::string(platform::drives::kMediumRecordName), "size=720K\r\n");
  EXPECT_EQ(TotalBytes(1), 730112u);
}

}  // namespace
