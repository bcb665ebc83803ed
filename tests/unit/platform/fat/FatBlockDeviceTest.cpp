// Block devices as drives, through loop devices the test makes (losetup): a diskette and a
// hard disk's partitions, held with O_EXCL while mounted, write-protected when the device
// is, checked by fsck.fat on a loop device over the partition alone (losetup --offset).
// Skipped, saying why, where no loop device can be made (not root, no loop module).

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "DiskImages.h"

namespace fattest {
namespace {

namespace drives = platform::drives;

// A loop device over a file, detached when the test ends.
class LoopDevice {
 public:
  LoopDevice(const std::string& file, std::vector<std::string> options) {
    if (geteuid() != 0) {
      why_ = "loop devices are made by root only (this test runs as uid " + std::to_string(geteuid()) + ")";
      return;
    }
    if (testsupport::HostToolPath("losetup").empty()) {
      why_ = "losetup is not installed";
      return;
    }
    std::vector<std::string> args = {testsupport::HostToolPath("losetup"), "-f", "--show"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(file);
    const testsupport::RunResult made = testsupport::Run(args);
    if (made.status != 0 || made.out.empty()) {
      why_ = "losetup could not make a loop device (no loop module or no free device?): " + made.err;
      return;
    }
    path_ = made.out.substr(0, made.out.find('\n'));
  }
  ~LoopDevice() {
    if (!path_.empty()) testsupport::Run({testsupport::HostToolPath("losetup"), "-d", path_});
  }
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  const std::string& path() const { return path_; }
  const std::string& why() const { return why_; }

 private:
  std::string path_, why_;
};

// Whether another open of the device with O_EXCL is refused as busy.
bool HeldExclusively(const std::string& device) {
  const int fd = ::open(device.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return false;
  }
  return errno == EBUSY;
}

class FatBlockDeviceTest : public DiskImageTest {};

TEST_F(FatBlockDeviceTest, ADisketteOnALoopDevice) {
  const std::string image = Formatted("floppy.img");
  LoopDevice loop(image, {});
  if (loop.path().empty()) GTEST_SKIP() << loop.why();
  {
    drives::ImageMedium medium(loop.path(), false);
    std::shared_ptr<Volume> volume = Mount(medium);
    ASSERT_TRUE(volume);
    EXPECT_FALSE(medium.FixedDisk());
    EXPECT_TRUE(HeldExclusively(loop.path()));
    ASSERT_EQ(PutFile(*volume, {"ON.DEV"}, "through the device"), kOk);
    ASSERT_EQ(volume->Sync(), kOk);
  }
  EXPECT_FALSE(HeldExclusively(loop.path()));  // given back with the last volume
  EXPECT_TRUE(FsckClean(loop.path()));
  EXPECT_EQ(RunTool("mtype", {"-i", image, "::ON.DEV"}).out, "through the device");
}

TEST_F(FatBlockDeviceTest, PartitionsOfAHardDiskOnALoopDevice) {
  const std::string disk = Disk("disk.img", 40,
                                "start=2048, size=20480, type=6\n"
                                "start=22528, type=5\n"
                                "start=24576, type=6\n");
  constexpr std::uint64_t kLogical = 24576, kLogicalSectors = 40 * 2048 - kLogical;
  Mkfs(disk, 2048, 20480);
  Mkfs(disk, kLogical, kLogicalSectors);
  LoopDevice whole(disk, {});
  if (whole.path().empty()) GTEST_SKIP() << whole.why();
  {
    drives::ImageMedium primary(whole.path(), false, 1), logical(whole.path(), false, 5);
    std::shared_ptr<Volume> first = Mount(primary), fifth = Mount(logical);  // one claim for both
    ASSERT_TRUE(first && fifth);
    EXPECT_TRUE(logical.FixedDisk());
    EXPECT_TRUE(HeldExclusively(whole.path()));
    ASSERT_EQ(PutFile(*fifth, {"LOGICAL.TXT"}, "five"), kOk);
    ASSERT_EQ(PutFile(*first, {"PRIMARY.TXT"}, "one"), kOk);
    ASSERT_EQ(fifth->Sync(), kOk);
  }
  EXPECT_FALSE(HeldExclusively(whole.path()));
  LoopDevice part(disk, {"-r", "--offset", std::to_string(kLogical * 512), "--sizelimit",
                         std::to_string(kLogicalSectors * 512)});
  if (part.path().empty()) GTEST_SKIP() << part.why();
  EXPECT_TRUE(FsckClean(part.path()));
  EXPECT_EQ(RunTool("mdir", {"-b", "-i", part.path(), "::"}).out, "::/LOGICAL.TXT\n");
  EXPECT_EQ(RunTool("mtype", {"-i", AtOffset(disk, 2048), "::PRIMARY.TXT"}).out, "one");

  // A read-only loop device (the partition alone, as a superfloppy) is a write-protected disk.
  drives::ImageMedium readOnly(part.path(), false);
  std::shared_ptr<Volume> volume = Mount(readOnly);
  ASSERT_TRUE(volume);
  EXPECT_TRUE(volume->ReadOnly());
  EXPECT_EQ(PutFile(*volume, {"NO.TXT"}, "no"), kWriteProtected);
  EXPECT_EQ(GetFile(*volume, {"LOGICAL.TXT"}), "five");
}

}  // namespace
}  // namespace fattest
