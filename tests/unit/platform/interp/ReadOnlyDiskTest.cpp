// A hard-disk image given with --disk IMAGE,ro: its drive is a write-protected disk, the
// image is opened read-only and stays byte for byte as it was (sha256sum before and after),
// and the commands that would write answer as DOS does on a write-protected disk. The image
// is made by sfdisk and mkfs.fat, its file put there by mcopy.

#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/drives/DriveMap.h"
#include "platform/drives/DriveOptions.h"
#include "platform/interp/CommandInterpreter.h"
#include "platform/interp/DosEnvironment.h"
#include "platform/pc/VideoMemory.h"
#include "support/HostTools.h"
#include "support/TestSupport.h"

namespace {

namespace drives = platform::drives;

constexpr int kFirstSector = 2048;

class ReadOnlyDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    root.MakeDir("A");
    root.Write("A/NEW.TXT", "new file\r\n");
    disk = root / "disk.img";
    root.Write("disk.img", "");
    ASSERT_EQ(truncate(disk.c_str(), 8 << 20), 0) << disk;
    root.Write("table.sfdisk", "label: dos\nunit: sectors\nstart=2048, type=6\n");
    const auto table = testsupport::Run({"/bin/sh", "-c", "sfdisk -q '" + disk + "' < '" + (root / "table.sfdisk") + "'"});
    ASSERT_EQ(table.status, 0) << table.err;
    const auto made = testsupport::RunHostTool(
        "mkfs.fat", {"-F", "16", "-s", "1", "--offset", std::to_string(kFirstSector), "-h", std::to_string(kFirstSector), disk,
                     std::to_string(((8 << 20) / 512 - kFirstSector) / 2)});
    ASSERT_EQ(made.status, 0) << made.err;
    root.Write("HOST.TXT", "on the disk\r\n");
    const auto put = testsupport::RunHostTool(
        "mcopy", {"-i", disk + "@@" + std::to_string(kFirstSector * 512), root / "HOST.TXT", "::HOST.TXT"});
    ASSERT_EQ(put.status, 0) << put.err;
    platform::ClearDosEnvironment();
  }
  void TearDown() override { drives::ConfigureDrives({}); }

  // Maps the disk as --disk VALUE does, with A: a host directory beside it.
  std::string MapDisk(const std::string& value) {
    platform::DriveSetupRequest request;
    request.disks = {value};
    request.drives = {"A=" + (root / "A")};
    request.configFile = std::string(platform::kNoConfigFile);
    request.configGiven = true;
    std::vector<drives::DriveMapping> mappings;
    std::string cwd;
    std::string error = platform::CollectDriveOptions(request, mappings, cwd);
    if (error.empty()) drives::ConfigureDrives(mappings);
    return error;
  }

  std::string Sha256() {
    const auto sum = testsupport::Run({"/usr/bin/sha256sum", disk});
    EXPECT_EQ(sum.status, 0) << sum.err;
    return sum.out.substr(0, 64);
  }

  // How this process holds the image: O_RDONLY, O_RDWR, or -1 when it has no descriptor of it.
  int AccessModeOfImage() {
    int mode = -1;
    DIR* fds = opendir("/proc/self/fd");
    while (dirent* entry = fds ? readdir(fds) : nullptr) {
      char target[4096] = {};
      const std::string link = std::string("/proc/self/fd/") + entry->d_name;
      if (readlink(link.c_str(), target, sizeof target - 1) <= 0 || disk != target) continue;
      std::ifstream info(std::string("/proc/self/fdinfo/") + entry->d_name);
      for (std::string line; std::getline(info, line);) {
        if (line.starts_with("flags:")) mode = static_cast<int>(std::stoul(line.substr(6), nullptr, 8) & O_ACCMODE);
      }
    }
    if (fds) closedir(fds);
    return mode;
  }

  // What the command printed, its rows joined by "\n" without trailing blanks.
  static std::string Run(const std::string& line) {
    platform::Video().Fill({' ', 0x07});
    platform::Video().cursor().row = 1;
    platform::Video().cursor().col = 1;
    platform::RunCommandLine(line);
    std::string text;
    for (int row = 1; row < platform::Video().cursor().row; ++row) {
      std::string cells;
      for (int col = 1; col <= platform::kScreenCols; ++col) cells += static_cast<char>(platform::Video().At(row, col).ch);
      cells.erase(cells.find_last_not_of(' ') + 1);
      text += (row > 1 ? "\n" : "") + cells;
    }
    return text;
  }

  testsupport::ScratchDir root;
  std::string disk;
};

TEST_F(ReadOnlyDisk, WritesAreRefusedAndTheImageIsNeverChanged) {
  ASSERT_EQ(MapDisk(disk + ",ro"), "");
  ASSERT_TRUE(drives::DriveAt(2).readOnly);
  const std::string before = Sha256();
  EXPECT_EQ(Run("TYPE C:\\HOST.TXT"), "on the disk");
  EXPECT_EQ(AccessModeOfImage(), O_RDONLY);
  const struct {
    const char* line;
    const char* screen;
  } refused[] = {
      {"COPY A:\\NEW.TXT C:\\", "Write protect error writing drive C\n        0 file(s) copied"},
      {"COPY /Y A:\\NEW.TXT C:\\HOST.TXT", "Write protect error writing drive C\n        0 file(s) copied"},
      {"DEL C:\\HOST.TXT", "Write protect error writing drive C"},
      {"REN C:\\HOST.TXT OTHER.TXT", "Write protect error writing drive C"},
      {"MD C:\\SUB", "Write protect error writing drive C\nUnable to create directory"},
  };
  for (const auto& c : refused) EXPECT_EQ(Run(c.line), c.screen) << c.line;
  EXPECT_EQ(Run("TYPE C:\\HOST.TXT"), "on the disk");
  EXPECT_EQ(Run("COPY C:\\HOST.TXT A:\\"), "        1 file(s) copied");  // reading it still works
  EXPECT_EQ(root.Read("A/HOST.TXT"), "on the disk\r\n");
  drives::ConfigureDrives({});
  EXPECT_EQ(Sha256(), before);
  const auto fsck = testsupport::RunHostTool("mdir", {"-b", "-i", disk + "@@" + std::to_string(kFirstSector * 512), "::"});
  EXPECT_EQ(fsck.out, "::/HOST.TXT\n");
}

// Without ",ro" the same disk is written (so the checks above can tell the two apart).
TEST_F(ReadOnlyDisk, WithoutTheOptionTheDiskIsWritten) {
  ASSERT_EQ(MapDisk(disk), "");
  EXPECT_FALSE(drives::DriveAt(2).readOnly);
  const std::string before = Sha256();
  EXPECT_EQ(Run("COPY A:\\NEW.TXT C:\\"), "        1 file(s) copied");
  EXPECT_EQ(AccessModeOfImage(), O_RDWR);
  drives::ConfigureDrives({});
  EXPECT_NE(Sha256(), before);
}

TEST_F(ReadOnlyDisk, TheOptionIsReadAsAMappingsOptionsAre) {
  EXPECT_EQ(MapDisk(disk + " , ro "), "");
  EXPECT_TRUE(drives::DriveAt(2).readOnly);
  EXPECT_EQ(MapDisk(disk + ",rw"), "--disk '" + disk + ",rw': unknown option 'rw' (options: ro)");
  EXPECT_EQ(MapDisk(",ro"), "--disk ',ro': no disk image given");
  // A comma in the image's name is written "\,".
  ASSERT_EQ(rename(disk.c_str(), (root / "a,b.img").c_str()), 0);
  disk = root / "a,b.img";
  EXPECT_EQ(MapDisk(root / "a\\,b.img,ro"), "");
  EXPECT_TRUE(drives::DriveAt(2).readOnly);
  EXPECT_EQ(drives::DriveAt(2).directory, disk);
}

}  // namespace
