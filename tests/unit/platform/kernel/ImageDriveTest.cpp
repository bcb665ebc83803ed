// A diskette image mapped as a drive: every kernel request on it, what mtools and fsck.fat
// make of the result, the device conditions of a missing, write-protected or damaged
// image, and several media in one drive.

#include <unistd.h>

#include <fstream>

#include "platform/drives/MediaSlots.h"
#include "platform/drives/MediaTitle.h"
#include "platform/drives/image/ImageMedium.h"
#include "platform/kernel/Medium.h"
#include "support/HostTools.h"
#include "support/ScratchDrives.h"

namespace {

using namespace platform;
namespace k = platform::kernel;

testsupport::RunResult RunTool(const std::string& name, std::vector<std::string> args) {
  return testsupport::RunHostTool(name, std::move(args));
}

// Each test starts with C: on a host directory and A: on a blank 1.44M image. Map takes drive
// numbers from 0, so 0 is A: and 2 is C:, while GetDiskFigures counts from 1.
class ImageDrive : public testsupport::KernelDrives {
 protected:
  void SetUp() override {
    KernelDrives::SetUp();
    image_ = scratch / "a.img";
    drives::TrashReport report;
    // The image must exist before Map names it, and an ASSERT here ends the set-up before a drive
    // is mapped to a file that was not made.
    ASSERT_EQ(drives::FormatImage(image_, false, *drives::FindDiskFormat("1.44M"), report), 0);
    Map({{2, scratch / "c", false, {}}, {0, image_, false, {}}});
  }
  std::string image_;
};

TEST_F(ImageDrive, RequestsWorkOnTheImageAndMtoolsReadsTheResult) {
  EXPECT_EQ(drives::DriveAt(0).kind, drives::DriveKind::kImage);
  ASSERT_EQ(k::MakeDirectory("A:\\DOCS"), 0);
  ASSERT_EQ(WriteFile("A:\\DOCS\\NOTE.TXT", "a note\r\n"), 0);
  ASSERT_EQ(WriteFile("A:\\README", std::string(5000, 'r')), 0);
  EXPECT_EQ(Find("A:\\*.*"), (std::vector<std::string>{"DOCS", "README"}));
  EXPECT_EQ(Find("A:\\DOCS\\*.*"), (std::vector<std::string>{".", "..", "NOTE.TXT"}));
  EXPECT_EQ(ReadFile("a:\\docs\\note.txt"), "a note\r\n");
  // The move between directories changes directory entries but takes no new data clusters, so the
  // free count below still charges the file once.
  ASSERT_EQ(k::Rename("A:\\README", "A:\\DOCS\\READ.ME"), 0);
  EXPECT_EQ(k::MakeDirectory("A:\\DOCS"), k::kAccessDenied);
  EXPECT_EQ(k::RemoveDirectory("A:\\DOCS"), k::kAccessDenied);  // not empty
  ASSERT_EQ(k::SetAttributes("A:\\DOCS\\NOTE.TXT", k::kAttrReadOnly | k::kAttrArchive), 0);
  EXPECT_EQ(k::Delete("A:\\DOCS\\NOTE.TXT"), k::kAccessDenied);
  k::DiskFigures figures;
  ASSERT_TRUE(k::GetDiskFigures(1, figures));
  // A 1.44M diskette has 2880 sectors; less 1 boot sector, 18 FAT sectors and 14 root directory
  // sectors, 2847 are left, at one sector a cluster.
  EXPECT_EQ(figures.totalClusters, 2847);
  // One cluster for the directory, one for the 8-byte note, and 10 for 5000 bytes, since 9
  // clusters of 512 hold just 4608.
  EXPECT_EQ(figures.freeClusters, 2847 - 1 - 1 - 10);  // DOCS, NOTE.TXT and READ.ME
  // What the module wrote, read by other tools.
  EXPECT_EQ(RunTool("mtype", {"-i", image_, "::DOCS/NOTE.TXT"}).out, "a note\r\n");
  const auto attributes = RunTool("mattrib", {"-i", image_, "::DOCS/NOTE.TXT"});
  EXPECT_NE(attributes.out.find("A    R"), std::string::npos) << attributes.out;
  EXPECT_EQ(RunTool("fsck.fat", {"-n", image_}).status, 0);
  // And what other tools write, read by the module on its next request.
  scratch.Write("in.txt", "from mcopy");
  ASSERT_EQ(RunTool("mcopy", {"-i", image_, scratch / "in.txt", "::IN.TXT"}).status, 0);
  EXPECT_EQ(ReadFile("A:\\IN.TXT"), "from mcopy");
}

TEST_F(ImageDrive, TheCopyServiceFillsTheImageAndADiskFullIsAShortCopy) {
  const std::string big(1000000, 'b');
  std::ofstream(scratch / "c/BIG.BIN", std::ios::binary) << big;
  std::string buffer(15360, '\0');
  int handleIn = 0, handleOut = 0;
  ASSERT_EQ(k::Open("C:\\BIG.BIN", k::kOpenRead, handleIn), 0);
  ASSERT_EQ(k::Create("A:\\BIG.BIN", 0, handleOut), 0);
  std::uint64_t copied = 0;
  bool ended = false;
  // The byte count asked for is the whole file, so a full copy shows as copied equal to
  // big.size().
  ASSERT_EQ(k::CopyBetween(handleIn, handleOut, big.size(), copied, ended), 0);
  EXPECT_EQ(copied, big.size());
  k::Close(handleIn);
  k::Close(handleOut);
  EXPECT_EQ(ReadFile("A:\\BIG.BIN").size(), 1u << 16);  // ReadFile reads one 64K buffer
  // A second copy does not fit: a short write, as a full disk is.
  std::size_t written = 0;
  EXPECT_EQ(WriteFile("A:\\TWO.BIN", big, &written), 0);
  EXPECT_LT(written, big.size());
  // The disk holds 2847 * 512 = 1457664 bytes. The first copy takes 1954 clusters, 1000448 bytes,
  // as its last cluster is partly filled; 893 clusters, 457216 bytes, are left for the second.
  EXPECT_EQ(written, 1457664u - 1000448u);
  EXPECT_EQ(RunTool("fsck.fat", {"-n", image_}).status, 0);
}

TEST_F(ImageDrive, MissingWriteProtectedAndDamagedImagesAreDeviceConditions) {
  // This replaces the set-up's mapping: A: names a file that does not exist, and the third field
  // write-protects B:.
  Map({{2, scratch / "c", false, {}}, {0, scratch / "none.img", false, {}}, {1, image_, true, {}}});
  EXPECT_EQ(k::ChangeDirectory("A:\\"), k::kNotReady);
  // The ASSERT guards the back() below, which is undefined on an empty list.
  ASSERT_FALSE(CriticalCalls().empty());
  EXPECT_EQ(CriticalCalls().back().code, k::kCriticalNotReady);
  EXPECT_EQ(k::MakeDirectory("B:\\NEW"), k::kWriteProtected);
  EXPECT_EQ(CriticalCalls().back().code, k::kCriticalWriteProtected);
  EXPECT_EQ(Find("B:\\*.*"), (std::vector<std::string>{}));  // readable as ever
  // A boot sector of zeros: no DOS disk.
  {
    // Opening for both input and output keeps the rest of the image; output alone would cut the
    // file to nothing first. The block closes the stream, so the zeros are on the host before the
    // image is mapped again.
    std::fstream file(image_, std::ios::in | std::ios::out | std::ios::binary);
    const std::string zeros(512, '\0');
    file.write(zeros.data(), zeros.size());
  }
  Map({{2, scratch / "c", false, {}}, {0, image_, false, {}}});
  EXPECT_EQ(k::ChangeDirectory("A:\\"), k::kGeneralFailure);
  EXPECT_EQ(CriticalCalls().back().code, k::kCriticalGeneralFailure);
}

TEST_F(ImageDrive, AChangedMediumIsAnotherDiskAndAnEmptySlotIsNotReady) {
  const std::string second = scratch / "b.img";
  drives::TrashReport report;
  ASSERT_EQ(drives::FormatImage(second, false, *drives::FindDiskFormat("720K"), report), 0);
  scratch.MakeDir("dir");
  scratch.Write("dir/INDIR.TXT", "in a directory");
  drives::DriveMapping a{0, image_, false, {}};
  // The four media are the 1.44M image, the 720K image, an empty slot and a host directory.
  // NextMedium steps through them in this order and comes round to the first after the fourth.
  a.media = {image_, second, "", scratch / "dir"};
  Map({{2, scratch / "c", false, {}}, a});
  ASSERT_EQ(WriteFile("A:\\ONE.TXT", "on the first"), 0);
  EXPECT_EQ(drives::ChangeKeyDrive(), 0);
  EXPECT_EQ(drives::MediaTitle(), "dosutil - A: a.img (1/4)");
  drives::NextMedium(0);
  EXPECT_EQ(Find("A:\\*.*"), (std::vector<std::string>{}));
  k::DiskFigures figures;
  ASSERT_TRUE(k::GetDiskFigures(1, figures));
  // 1440 sectors less 1 boot, 6 FAT and 7 root directory sectors leave 1426, which is 713 clusters
  // of two sectors.
  EXPECT_EQ(figures.totalClusters, 713);  // the 720K diskette
  drives::NextMedium(0);
  // Calls recorded earlier are dropped so that the count below covers the one request on the empty
  // slot.
  CriticalCalls().clear();
  EXPECT_EQ(k::ChangeDirectory("A:\\"), k::kNotReady);
  EXPECT_EQ(CriticalCalls().size(), 1u);
  drives::NextMedium(0);
  EXPECT_EQ(drives::DriveAt(0).kind, drives::DriveKind::kHostDirectory);
  EXPECT_EQ(ReadFile("A:\\INDIR.TXT"), "in a directory");
  drives::NextMedium(0);
  EXPECT_EQ(ReadFile("A:\\ONE.TXT"), "on the first");
}

TEST_F(ImageDrive, OneImageInTwoDrivesOrTwiceInOneIsOneDisk) {
  drives::DriveMapping a{0, image_, false, {}};
  a.media = {image_, ""};
  Map({{2, scratch / "c", false, {}}, a, {1, image_, false, {}}});
  int handle = 0;
  ASSERT_EQ(k::Create("A:\\OPEN.TXT", 0, handle), 0);
  std::size_t written = 0;
  ASSERT_EQ(k::Write(handle, "first ", 6, written), 0);
  ASSERT_EQ(WriteFile("B:\\OTHER.TXT", std::string(3000, 'o')), 0);  // the same disk, through B:
  drives::NextMedium(0);  // out, with the file still open
  drives::NextMedium(0);  // and in again
  ASSERT_EQ(WriteFile("A:\\AGAIN.TXT", std::string(2000, 'g')), 0);
  ASSERT_EQ(k::Write(handle, "second", 6, written), 0);
  ASSERT_EQ(k::Close(handle), 0);
  EXPECT_EQ(ReadFile("B:\\OPEN.TXT"), "first second");
  EXPECT_EQ(Find("B:\\*.*"), (std::vector<std::string>{"OPEN.TXT", "OTHER.TXT", "AGAIN.TXT"}));
  EXPECT_EQ(RunTool("fsck.fat", {"-n", image_}).status, 0);
  // One file under both letters; a host file of the same name is another one.
  EXPECT_TRUE(k::SameFile("A:\\OPEN.TXT", "b:\\open.txt"));
  EXPECT_FALSE(k::SameFile("A:\\OPEN.TXT", "B:\\OTHER.TXT"));
  scratch.Write("c/OPEN.TXT", "first second");
  EXPECT_FALSE(k::SameFile("C:\\OPEN.TXT", "A:\\OPEN.TXT"));
  EXPECT_FALSE(k::SameFile("A:\\OPEN.TXT", "C:\\OPEN.TXT"));
  EXPECT_TRUE(k::SameFile("C:\\OPEN.TXT", "C:\\open.txt"));
}

// The same image under other spellings of its path (through "..", a link to it) is one
// disk all the same: its files are the same files, with one identity, under every letter
// (a copy onto itself is refused by that, a replace's record found by it), and a file of
// another image with the same name in the same place is another file.
TEST_F(ImageDrive, OneImageUnderAnotherSpellingOfItsPathIsOneDisk) {
  scratch.MakeDir("sub");
  ASSERT_EQ(symlink(image_.c_str(), (scratch / "link.img").c_str()), 0);
  const std::string other = scratch / "b.img";
  drives::TrashReport report;
  ASSERT_EQ(drives::FormatImage(other, false, *drives::FindDiskFormat("1.44M"), report), 0);
  for (const std::string& spelling : {std::string(scratch / "sub/../a.img"), std::string(scratch / "link.img")}) {
    SCOPED_TRACE(spelling);
    Map({{2, scratch / "c", false, {}}, {0, image_, false, {}}, {1, spelling, false, {}}, {3, other, false, {}}});
    ASSERT_EQ(WriteFile("A:\\SAME.TXT", "precious"), 0);
    ASSERT_EQ(WriteFile("D:\\SAME.TXT", "another"), 0);
    EXPECT_TRUE(k::SameFile("A:\\SAME.TXT", "B:\\SAME.TXT"));
    EXPECT_TRUE(k::SameFile("B:\\SAME.TXT", "A:\\SAME.TXT"));
    EXPECT_FALSE(k::SameFile("A:\\SAME.TXT", "D:\\SAME.TXT"));
    std::string viaA, viaB;
    ASSERT_EQ(k::FileIdentityText("A:\\SAME.TXT", viaA), 0);
    ASSERT_EQ(k::FileIdentityText("B:\\SAME.TXT", viaB), 0);
    EXPECT_EQ(viaA, viaB);
    EXPECT_EQ(ReadFile("B:\\SAME.TXT"), "precious");
    ASSERT_EQ(k::Delete("A:\\SAME.TXT"), 0);
    ASSERT_EQ(k::Delete("D:\\SAME.TXT"), 0);
  }
}

TEST_F(ImageDrive, FormatMakesAFreshImageAndPutsTheOldOneInTheTrash) {
  // The trash follows XDG_DATA_HOME, so it must point into the scratch directory before the
  // format; the old image is looked for there below.
  setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
  ASSERT_EQ(WriteFile("A:\\OLD.TXT", "old"), 0);
  drives::TrashReport report;
  ASSERT_EQ(k::FormatMedium(0, *drives::FindDiskFormat("360K"), report), 0);
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(report.entries.size(), 1u);
  EXPECT_EQ(Find("A:\\*.*"), (std::vector<std::string>{}));
  EXPECT_EQ(k::MediumFormat(0), drives::FindDiskFormat("360K"));
  const auto info = RunTool("minfo", {"-i", image_, "::"});
  // 0xfd is the media descriptor of a 360K diskette, where 1.44M has 0xf0, so the boot data was
  // made anew for the new format.
  EXPECT_NE(info.out.find("media descriptor byte: 0xfd"), std::string::npos) << info.out;
  EXPECT_EQ(RunTool("fsck.fat", {"-n", image_}).status, 0);
  EXPECT_EQ(RunTool("mtype", {"-i", scratch / "data/Trash/files/a.img", "::OLD.TXT"}).out, "old");
  // A missing image is made.
  Map({{2, scratch / "c", false, {}}, {0, scratch / "new.img", false, {}}});
  ASSERT_EQ(k::FormatMedium(0, *drives::FindDiskFormat("720K"), report), 0);
  EXPECT_EQ(RunTool("fsck.fat", {"-n", scratch / "new.img"}).status, 0);
}

}  // namespace
