// A diskette image as a drive's medium: mounted on use, read afresh after another program
// changed it, retired when the medium changes; formatted with the old image in the trash;
// copied sector for sector, holes kept, from the file that was opened or the bytes held.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/drives/image/ImageMedium.h"
#include "platform/drives/fat/FatErrors.h"
#include "platform/drives/fat/ImageDevice.h"
#include "support/HostTools.h"
#include "support/TestSupport.h"

namespace {

using namespace platform;
using namespace platform::drives;
using testsupport::RunHostTool;

// Points XDG_DATA_HOME into the scratch directory for the length of a test, so that replaced
// images land in data/Trash there and not in the user's own trash.
class ImageMediumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("XDG_DATA_HOME");
    // The value is copied because setenv may invalidate the pointer getenv returned. The flag
    // tells an unset variable from an empty one, which the string alone cannot.
    oldDataHome_ = old ? old : "";
    hadDataHome_ = old != nullptr;
    setenv("XDG_DATA_HOME", (scratch_ / "data").c_str(), 1);
  }
  void TearDown() override {
    if (hadDataHome_) {
      setenv("XDG_DATA_HOME", oldDataHome_.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }
  // Makes a file in the root directory and writes the content from offset 0. The first error is
  // returned, and the file is closed even when the write fails.
  static int Put(fat::Volume& volume, const std::string& name, const std::string& content) {
    fat::File file;
    if (const int error = volume.Create({name}, 0, fat::Stamp{}, file)) return error;
    std::size_t written = 0;
    const int error = volume.Write(file, 0, content.data(), content.size(), written, fat::Stamp{});
    volume.Close(file);
    return error;
  }
  testsupport::ScratchDir scratch_;
  std::string oldDataHome_;
  bool hadDataHome_ = false;
};

TEST_F(ImageMediumTest, AMissingImageIsNotReadyUntilFormattedAndTheOldOneGoesToTheTrash) {
  const std::string path = scratch_ / "a.img";
  ImageMedium medium(path, false);
  std::shared_ptr<fat::Volume> volume;
  EXPECT_EQ(medium.Mount(volume), fat::kNotReady);
  drives::TrashReport report;
  ASSERT_EQ(FormatImage(path, false, *FindDiskFormat("360K"), report), fat::kOk);
  EXPECT_TRUE(report.entries.empty());  // nothing was there
  ASSERT_EQ(medium.Mount(volume), fat::kOk);
  EXPECT_EQ(medium.Format(), FindDiskFormat("360K"));
  // 360K is 720 sectors; less 1 boot, 4 FAT and 7 root directory sectors, 708 remain, and 708 *
  // 512 = 362496 bytes, all free on a new diskette.
  EXPECT_EQ(std::uint64_t{volume->FreeClusters()} * volume->ClusterBytes(), 362496u);
  ASSERT_EQ(Put(*volume, "OLD.TXT", "old"), fat::kOk);
  medium.Eject();
  ASSERT_EQ(FormatImage(path, false, *FindDiskFormat("720K"), report), fat::kOk);
  ASSERT_EQ(report.entries.size(), 1u);
  EXPECT_EQ(report.trashDir, scratch_ / "data/Trash");
  // 40 tracks * 2 sides * 9 sectors * 512 bytes = 368640.
  EXPECT_EQ(scratch_.Read("data/Trash/files/a.img").size(), 368640u);  // the old 360K image, whole
  EXPECT_NE(scratch_.Read("data/Trash/info/a.img.trashinfo").find("Path=" + path), std::string::npos);
  ASSERT_EQ(medium.Mount(volume), fat::kOk);
  EXPECT_EQ(medium.Format(), FindDiskFormat("720K"));
  fat::DirEntry entry;
  EXPECT_EQ(volume->Stat({"OLD.TXT"}, entry), fat::kFileNotFound);
  EXPECT_EQ(FormatImage(path, true, *FindDiskFormat("720K"), report), fat::kWriteProtected);
}

TEST_F(ImageMediumTest, AnotherProgramsChangeIsReadAfreshAndAChangedMediumRetiresOpenFiles) {
  const std::string path = scratch_ / "b.img";
  drives::TrashReport report;
  ASSERT_EQ(FormatImage(path, false, *FindDiskFormat("1.44M"), report), fat::kOk);
  ImageMedium medium(path, false);
  std::shared_ptr<fat::Volume> first;
  ASSERT_EQ(medium.Mount(first), fat::kOk);
  ASSERT_EQ(Put(*first, "ONE.TXT", "one"), fat::kOk);
  std::shared_ptr<fat::Volume> again;
  ASSERT_EQ(medium.Mount(again), fat::kOk);
  // The same Volume object must come back, not merely an equal one: files opened through it would
  // otherwise be retired by the program's own writes.
  EXPECT_EQ(again, first);  // our own writes are no change
  fat::File open;
  ASSERT_EQ(first->Open({"ONE.TXT"}, false, open), fat::kOk);
  // Another program puts a second image in the file's place.
  const std::string other = scratch_ / "other.img";
  ASSERT_EQ(FormatImage(other, false, *FindDiskFormat("1.44M"), report), fat::kOk);
  // Both images are 1.44M, so size and format cannot give the exchange away; the path simply leads
  // to a different file now.
  ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
  std::shared_ptr<fat::Volume> fresh;
  ASSERT_EQ(medium.Mount(fresh), fat::kOk);
  EXPECT_NE(fresh, first);
  fat::DirEntry entry;
  EXPECT_EQ(fresh->Stat({"ONE.TXT"}, entry), fat::kFileNotFound);
  char byte;
  std::size_t got = 0;
  // The shared pointer keeps the old volume alive, but its file handle must not read sectors of
  // the new image, where the same clusters may hold something else.
  EXPECT_EQ(first->Read(open, 0, &byte, 1, got), fat::kInvalidDiskChange);
  EXPECT_EQ(first->Stat({"ONE.TXT"}, entry), fat::kInvalidDiskChange);
  first->Close(open);
}

// mcopy writes the image in place (the same file, another modification time): each
// such change is seen by the next mount, between our requests and between two writes of
// one open file alike (the later write refused: it was worked out on the FAT as it was),
// and the directories are read afresh.
TEST_F(ImageMediumTest, AnotherProgramsWriteInPlaceIsSeenBetweenAndAmongOurWrites) {
  const std::string path = scratch_ / "c.img";
  drives::TrashReport report;
  ASSERT_EQ(FormatImage(path, false, *FindDiskFormat("1.44M"), report), fat::kOk);
  scratch_.Write("other.txt", "other");
  auto mcopy = [&](const std::string& name) {
    usleep(10000);  // a modification time of its own
    return testsupport::RunHostTool("mcopy", {"-i", path, scratch_ / "other.txt", "::" + name}).status;
  };
  ImageMedium medium(path, false);
  std::shared_ptr<fat::Volume> first;
  ASSERT_EQ(medium.Mount(first), fat::kOk);
  ASSERT_EQ(Put(*first, "ONE.TXT", "one"), fat::kOk);
  fat::DirEntry entry;
  ASSERT_EQ(first->Stat({"TWO.TXT"}, entry), fat::kFileNotFound);  // the root, read
  ASSERT_EQ(mcopy("TWO.TXT"), 0);
  std::shared_ptr<fat::Volume> second;
  ASSERT_EQ(medium.Mount(second), fat::kOk);
  ASSERT_NE(second, first);
  EXPECT_EQ(second->Stat({"TWO.TXT"}, entry), fat::kOk);
  EXPECT_EQ(entry.size, 5u);
  EXPECT_EQ(second->Stat({"ONE.TXT"}, entry), fat::kOk);

  fat::File file;
  ASSERT_EQ(second->Create({"THREE.TXT"}, 0, fat::Stamp{}, file), fat::kOk);
  std::size_t written = 0;
  ASSERT_EQ(second->Write(file, 0, "abc", 3, written, fat::Stamp{}), fat::kOk);
  std::shared_ptr<fat::Volume> same;
  ASSERT_EQ(medium.Mount(same), fat::kOk);
  EXPECT_EQ(same, second);  // our own writes are no change
  ASSERT_EQ(mcopy("FOUR.TXT"), 0);
  EXPECT_EQ(second->Write(file, 3, "def", 3, written, fat::Stamp{}), fat::kInvalidDiskChange);  // after theirs
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(second->Close(file), fat::kInvalidDiskChange);  // nor does its entry follow
  std::shared_ptr<fat::Volume> third;
  ASSERT_EQ(medium.Mount(third), fat::kOk);
  EXPECT_NE(third, second);
  EXPECT_EQ(third->Stat({"FOUR.TXT"}, entry), fat::kOk);
}

// A file open for writing while another program (mcopy) writes a file of its own onto the
// image: our next write through it would take clusters our FAT holds free and theirs now
// uses. It is refused, and their file stays whole beside ours, as fsck.fat finds it.
TEST_F(ImageMediumTest, AWriteAfterAnotherProgramsWriteNeverTakesTheirClusters) {
  const std::string path = scratch_ / "d.img";
  drives::TrashReport report;
  ASSERT_EQ(FormatImage(path, false, *FindDiskFormat("1.44M"), report), fat::kOk);
  ImageMedium medium(path, false);
  std::shared_ptr<fat::Volume> volume;
  ASSERT_EQ(medium.Mount(volume), fat::kOk);
  fat::File file;
  ASSERT_EQ(volume->Create({"OURS.TXT"}, 0, fat::Stamp{}, file), fat::kOk);
  const std::string theirs(5000, 't');  // ten clusters, the first ten free ones
  scratch_.Write("theirs.txt", theirs);
  usleep(10000);  // a modification time of its own
  ASSERT_EQ(testsupport::RunHostTool("mcopy", {"-i", path, scratch_ / "theirs.txt", "::THEIRS.TXT"}).status, 0);
  const std::string ours(3000, 'o');
  std::size_t written = 0;
  EXPECT_EQ(volume->Write(file, 0, ours.data(), ours.size(), written, fat::Stamp{}), fat::kInvalidDiskChange);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(volume->Close(file), fat::kOk);  // nothing of ours waits to be written
  EXPECT_EQ(testsupport::RunHostTool("mtype", {"-i", path, "::THEIRS.TXT"}).out, theirs);
  EXPECT_TRUE(testsupport::FsckClean(path));
  std::shared_ptr<fat::Volume> fresh;  // read afresh, the write goes through
  ASSERT_EQ(medium.Mount(fresh), fat::kOk);
  ASSERT_NE(fresh, volume);
  ASSERT_EQ(fresh->Open({"OURS.TXT"}, true, file), fat::kOk);
  EXPECT_EQ(fresh->Write(file, 0, ours.data(), ours.size(), written, fat::Stamp{}), fat::kOk);
  EXPECT_EQ(written, ours.size());
  EXPECT_EQ(fresh->Close(file), fat::kOk);
  EXPECT_EQ(testsupport::RunHostTool("mtype", {"-i", path, "::OURS.TXT"}).out, ours);
  EXPECT_EQ(testsupport::RunHostTool("mtype", {"-i", path, "::THEIRS.TXT"}).out, theirs);
  EXPECT_TRUE(testsupport::FsckClean(path));
}

// The bytes a file takes on its disk: a hole takes none.
std::uint64_t AllocatedBytes(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? std::uint64_t(info.st_blocks) * 512 : ~std::uint64_t{0};
}

// A 720K source with a file on it, and a 1.44M target, both fresh from FORMAT (which writes
// the file system's structures only: the rest of each is a hole).
void MakeSourceAndTarget(const std::string& source, const std::string& target) {
  drives::TrashReport report;
  ASSERT_EQ(FormatImage(source, false, *FindDiskFormat("720K"), report), fat::kOk);
  {
    ImageMedium medium(source, false);
    std::shared_ptr<fat::Volume> volume;
    ASSERT_EQ(medium.Mount(volume), fat::kOk);
    fat::File file;
    ASSERT_EQ(volume->Create({"DATA.BIN"}, 0, fat::Stamp{}, file), fat::kOk);
    const std::string content(20000, 'd');
    std::size_t written = 0;
    ASSERT_EQ(volume->Write(file, 0, content.data(), content.size(), written, fat::Stamp{}), fat::kOk);
    volume->Close(file);
  }
  ASSERT_EQ(FormatImage(target, false, *FindDiskFormat("1.44M"), report), fat::kOk);
}

TEST_F(ImageMediumTest, ACopyIsByteForByteKeepsTheSourcesHolesAndTheOldTargetInTheTrash) {
  const std::string source = scratch_ / "src.img", target = scratch_ / "dst.img";
  MakeSourceAndTarget(source, target);
  const std::string oldTarget = scratch_.Read("dst.img"), beside = "beside";
  scratch_.Write("beside.txt", beside);
  ImageSource image;
  ASSERT_EQ(image.Open(source), fat::kOk);
  drives::TrashReport report;
  ASSERT_EQ(CopyImage(image, target, false, report), fat::kOk);
  EXPECT_EQ(scratch_.Read("dst.img").size(), 737280u);
  EXPECT_EQ(scratch_.Read("dst.img"), scratch_.Read("src.img"));
  EXPECT_EQ(RunHostTool("cmp", {source, target}).status, 0);
  // What the source holds no data at is no data in the copy either.
  EXPECT_LE(AllocatedBytes(target), AllocatedBytes(source));
  EXPECT_LT(AllocatedBytes(target), 737280u);
  ASSERT_EQ(report.entries.size(), 1u);  // the old 1.44M target, whole
  EXPECT_EQ(scratch_.Read("data/Trash/files/dst.img"), oldTarget);
  EXPECT_EQ(scratch_.Read("beside.txt"), beside);
  EXPECT_EQ(CopyImage(image, target, true, report), fat::kWriteProtected);
  EXPECT_EQ(image.Open(scratch_ / "none.img"), fat::kNotReady);
  std::unique_ptr<fat::ImageDevice> whole;  // sparse: as large as a small disk, nothing written
  ASSERT_EQ(fat::ImageFile::Create(scratch_ / "disk.img", 65ull << 20, whole), fat::kOk);
  EXPECT_EQ(image.Open(scratch_ / "disk.img"), fat::kGeneralFailure);
  EXPECT_EQ(CopyImage(image, target, false, report), fat::kGeneralFailure);  // nothing open
}

// The copy is of what was read: an image held open is the file opened, whatever takes its
// name; one held in memory is the bytes read, whatever is written into the file after.
TEST_F(ImageMediumTest, ACopyIsOfTheImageAsOpenedOrAsHeld) {
  const struct {
    const char* name;
    bool held;
    bool inPlace;  // the file written over where it is, else another renamed over its name
  } cases[] = {{"opened, another file renamed over it", false, false},
               {"held, written over in place", true, true},
               {"held, another file renamed over it", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = scratch_ / "src.img", target = scratch_ / "dst.img";
    MakeSourceAndTarget(source, target);
    const std::string original = scratch_.Read("src.img");
    ImageSource image;
    ASSERT_EQ(image.Open(source), fat::kOk);
    if (c.held) { ASSERT_EQ(image.Hold(), fat::kOk); }
    const std::string other(original.size(), 'x');
    if (c.inPlace) {
      scratch_.Write("src.img", other);
    } else {
      scratch_.Write("other.img", other);
      ASSERT_EQ(rename((scratch_ / "other.img").c_str(), source.c_str()), 0);
    }
    drives::TrashReport report;
    ASSERT_EQ(CopyImage(image, target, false, report), fat::kOk);
    EXPECT_TRUE(scratch_.Read("dst.img") == original);
    EXPECT_TRUE(scratch_.Read("src.img") == other);
  }
}

// A source cut short after it was opened cannot be copied whole: a read fault, and the
// target is as it was, nothing of it in the trash and nothing beside it.
TEST_F(ImageMediumTest, ASourceCutShortMeanwhileIsAReadFaultAndTheTargetStaysAsItWas) {
  const std::string source = scratch_ / "src.img", target = scratch_ / "dst.img";
  MakeSourceAndTarget(source, target);
  const std::string oldTarget = scratch_.Read("dst.img");
  ImageSource image;
  ASSERT_EQ(image.Open(source), fat::kOk);
  ASSERT_EQ(truncate(source.c_str(), 4096), 0);
  drives::TrashReport report;
  EXPECT_EQ(CopyImage(image, target, false, report), fat::kReadFault);
  EXPECT_TRUE(report.entries.empty());
  EXPECT_TRUE(scratch_.Read("dst.img") == oldTarget);
  EXPECT_FALSE(std::filesystem::exists(scratch_ / "data/Trash/files/dst.img"));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dst.img", "src.img"}));  // no trash was needed
}

// From another file system, where the kernel does not copy between them, the copy goes
// through memory: as whole, and as sparse.
TEST_F(ImageMediumTest, ACopyFromAnotherFileSystemIsWholeToo) {
  struct stat shm, here;
  if (stat("/dev/shm", &shm) != 0 || stat(scratch_.path().c_str(), &here) != 0 || shm.st_dev == here.st_dev)
    GTEST_SKIP() << "no /dev/shm on another file system";
  std::string folder = "/dev/shm/dosutil-test-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string source = folder + "/src.img", target = scratch_ / "dst.img";
  MakeSourceAndTarget(source, target);
  ImageSource image;
  drives::TrashReport report;
  const int opened = image.Open(source), copied = CopyImage(image, target, false, report);
  const std::string sourceBytes = RunHostTool("cat", {source}).out;
  const std::uint64_t sourceAllocated = AllocatedBytes(source);
  std::filesystem::remove_all(folder);
  ASSERT_EQ(opened, fat::kOk);
  ASSERT_EQ(copied, fat::kOk);
  EXPECT_EQ(sourceBytes.size(), 737280u);
  EXPECT_TRUE(scratch_.Read("dst.img") == sourceBytes);
  EXPECT_LE(AllocatedBytes(target), sourceAllocated + 4096);
  EXPECT_LT(AllocatedBytes(target), 737280u);
}

// An image made at a name that is a link makes nothing through it: the file the link
// leads to keeps its bytes.
TEST_F(ImageMediumTest, AnImageIsNeverMadeThroughALink) {
  scratch_.Write("victim.txt", "keep me");
  ASSERT_EQ(symlink((scratch_ / "victim.txt").c_str(), (scratch_ / "link.img").c_str()), 0);
  std::unique_ptr<fat::ImageDevice> device;
  EXPECT_NE(fat::ImageFile::Create(scratch_ / "link.img", 368640, device), fat::kOk);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(scratch_.Read("victim.txt"), "keep me");
}

// Where /proc is not mounted (a chroot, a bare container) an image is still made, and
// nothing of it is left beside: the new file is reached without /proc, or made the named
// way. The format runs in a child of its own mount namespace without /proc; where the
// host allows no such namespace there is nothing to try.
TEST_F(ImageMediumTest, AnImageIsMadeWithoutProc) {
  const std::string path = scratch_ / "a.img";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr int kNoNamespace = 77;
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        umount2("/proc", MNT_DETACH) != 0)
      _exit(kNoNamespace);
    drives::TrashReport report;
    _exit(FormatImage(path, false, *FindDiskFormat("360K"), report));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace of our own here";
  EXPECT_EQ(WEXITSTATUS(status), fat::kOk);
  EXPECT_EQ(RunHostTool("fsck.fat", {"-n", path}).status, 0);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, std::vector<std::string>{"a.img"});
}

}  // namespace
