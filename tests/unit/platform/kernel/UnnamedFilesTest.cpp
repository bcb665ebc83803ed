// Files without a name until they are whole (CreateUnnamed, NameUnnamed): made only on a
// writable host directory that counts no clusters, for a new name, invisible until named,
// gone when closed without a name, never named over a name taken meanwhile; refused by the
// host, nothing is made and nothing fails.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/drives/DiskCapacity.h"
#include "platform/drives/Trash.h"
#include "platform/drives/UnnamedFiles.h"
#include "platform/drives/image/ImageMedium.h"
#include "support/ScratchDrives.h"

namespace drivetest {
namespace {

using namespace platform::kernel;
namespace drives = platform::drives;
namespace fs = std::filesystem;

using testsupport::kDriveC;
constexpr int kDriveF = 5, kDriveG = 6, kDriveH = 7;

class UnnamedFiles : public testsupport::KernelDrives {
 protected:
  void SetUp() override {
    KernelDrives::SetUp();
    for (const char* dir : {"c", "f", "h"}) scratch.MakeDir(dir);
    // H: is mapped as a plain folder, but its medium record (as a format writes it) names a
    // diskette's capacity.
    scratch.Write("h/.dosutil-medium", "size=360K\n");
    drives::TrashReport report;
    ASSERT_EQ(drives::FormatImage(scratch / "g.img", false, *drives::FindDiskFormat("720K"), report), 0);
    Map({{kDriveC, scratch / "c", false, {}},
         {kDriveF, scratch / "f", false, "1.44M"},
         {kDriveG, scratch / "g.img", false, {}},
         {kDriveH, scratch / "h", false, {}}});
    const int probe = open((scratch / "c").c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    hostMakesThem_ = probe >= 0;
    if (probe >= 0) close(probe);
  }
  void TearDown() override {
    drives::SetUnnamedOpenCallForTests(nullptr);
    KernelDrives::TearDown();
  }
  std::vector<std::string> HostNames(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch / folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  int WriteAll(int handle, const std::string& text) {
    std::size_t written = 0;
    return Write(handle, text.data(), text.size(), written);
  }

  // A file without a name for C:\NEW.TXT holding text; its handle, or -1.
  int Unnamed(const std::string& text) {
    int handle = -1;
    bool made = false;
    if (CreateUnnamed("C:\\NEW.TXT", 0, handle, made) != kOk || !made) return -1;
    if (WriteAll(handle, text) != kOk) ADD_FAILURE() << "not written";
    return handle;
  }

  bool hostMakesThem_ = false;
};

TEST_F(UnnamedFiles, OnlyAHostDirectoryWithoutFixedCapacityMakesThem) {
  struct Case {
    const char* path;
    bool made;
  };
  const Case cases[] = {{"C:\\NEW.TXT", true}, {"F:\\NEW.TXT", false}, {"G:\\NEW.TXT", false}, {"H:\\NEW.TXT", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const int lastError = LastError();
    int handle = -1;
    bool made = true;
    ASSERT_EQ(CreateUnnamed(c.path, 0, handle, made), kOk);
    EXPECT_EQ(made, c.made && hostMakesThem_);
    EXPECT_EQ(LastError(), lastError);  // a drive that makes none fails nothing
    if (made) {
      EXPECT_EQ(Close(handle), kOk);
    }
    EXPECT_EQ(Find(std::string(c.path, 3) + "*.*", 0x17), std::vector<std::string>{});
  }
  // The record taken away outside, the next request finds a folder that counts no clusters.
  if (!hostMakesThem_) return;
  fs::remove(scratch / "h/.dosutil-medium");
  int handle = -1;
  bool made = false;
  ASSERT_EQ(CreateUnnamed("H:\\NEW.TXT", 0, handle, made), kOk);
  EXPECT_TRUE(made);
  if (made) {
    EXPECT_EQ(Close(handle), kOk);
  }
  EXPECT_EQ(HostNames("h"), std::vector<std::string>{});
}

// The root's 8.3 table, read without a medium record, does not hide one put there outside
// afterwards: the next request finds a drive of fixed capacity, and makes no such file.
TEST_F(UnnamedFiles, ARecordPutInOutsideIsSeenByTheNextRequest) {
  if (!hostMakesThem_) GTEST_SKIP() << "the host makes no file without a name here";
  scratch.Write("c/OLD.TXT", "old");
  EXPECT_EQ(Find("C:\\*.*", 0x17), std::vector<std::string>{"OLD.TXT"});  // the root's table, read
  DiskFigures figures;
  ASSERT_TRUE(GetDiskFigures(kDriveC + 1, figures));
  EXPECT_NE(figures.totalClusters, 354);
  scratch.Write("c/.dosutil-medium", "size=360K\n");
  ASSERT_TRUE(GetDiskFigures(kDriveC + 1, figures));  // before any request reads the root again
  EXPECT_EQ(figures.totalClusters, 354);  // a 360K diskette's clusters, 2 sectors each
  EXPECT_EQ(figures.sectorsPerCluster, 2);
  int handle = -1;
  bool made = true;
  ASSERT_EQ(CreateUnnamed("C:\\NEW.TXT", 0, handle, made), kOk);
  EXPECT_FALSE(made);
  EXPECT_EQ(HostNames("c"), (std::vector<std::string>{".dosutil-medium", "OLD.TXT"}));
}

TEST_F(UnnamedFiles, NoNameUntilNamedThenTheWholeFileWithItsDate) {
  if (!hostMakesThem_) GTEST_SKIP() << "the host makes no file without a name here";
  WriteC("BESIDE.TXT", "beside");
  int handle = Unnamed("the whole text");
  ASSERT_GE(handle, 0);
  EXPECT_EQ(HostNames("c"), std::vector<std::string>{"BESIDE.TXT"});
  const std::uint16_t date = (2003 - 1980) << 9 | 4 << 5 | 17, time = 8 << 11 | 30 << 5 | 10;
  ASSERT_EQ(SetFileDateTime(handle, date, time), kOk);
  EXPECT_EQ(NameUnnamed(handle, "C:\\NEW.TXT"), kOk);
  EXPECT_EQ(Close(handle), kOk);
  EXPECT_EQ(HostNames("c"), (std::vector<std::string>{"BESIDE.TXT", "NEW.TXT"}));
  EXPECT_EQ(ReadC("NEW.TXT"), "the whole text");
  EXPECT_EQ(ReadC("BESIDE.TXT"), "beside");
  FindData found;
  ASSERT_EQ(FindFirst("C:\\NEW.TXT", 0x16, found), kOk);  // the 8.3 view knows it at once
  EXPECT_EQ(found.date, date);
  EXPECT_EQ(found.time, time);
  EXPECT_EQ(found.size, 14u);
}

TEST_F(UnnamedFiles, ClosedWithoutANameNothingIsLeft) {
  if (!hostMakesThem_) GTEST_SKIP() << "the host makes no file without a name here";
  WriteC("BESIDE.TXT", "beside");
  int handle = Unnamed(std::string(100000, 'x'));
  ASSERT_GE(handle, 0);
  EXPECT_EQ(Close(handle), kOk);
  EXPECT_EQ(HostNames("c"), std::vector<std::string>{"BESIDE.TXT"});
  EXPECT_EQ(ReadC("BESIDE.TXT"), "beside");
}

TEST_F(UnnamedFiles, ANameTakenMeanwhileIsNeverReplaced) {
  if (!hostMakesThem_) GTEST_SKIP() << "the host makes no file without a name here";
  // Another program, in between, makes the name; in small letters it is the same DOS name.
  for (const char* theirs : {"NEW.TXT", "new.txt"}) {
    SCOPED_TRACE(theirs);
    int handle = Unnamed("ours");
    ASSERT_GE(handle, 0);
    WriteC(theirs, "theirs");
    EXPECT_EQ(NameUnnamed(handle, "C:\\NEW.TXT"), kFileExists);
    EXPECT_EQ(Close(handle), kOk);
    EXPECT_EQ(HostNames("c"), std::vector<std::string>{theirs});
    EXPECT_EQ(ReadC(theirs), "theirs");
    fs::remove(scratch / (std::string("c/") + theirs));
  }
  int handle = -1;
  WriteC("NEW.TXT", "theirs");
  // And for a name that exists nothing is made, for Create to answer.
  bool made = true;
  EXPECT_EQ(CreateUnnamed("C:\\NEW.TXT", 0, handle, made), kOk);
  EXPECT_FALSE(made);
}

// The refusals of a file system or kernel without such files.
int gRefusal = 0;
int Refuse(int, const char*, int, unsigned) {
  errno = gRefusal;
  return -1;
}

TEST_F(UnnamedFiles, AHostThatRefusesThemMakesNoneAndFailsNothing) {
  drives::SetUnnamedOpenCallForTests(Refuse);
  for (const int refusal : {EOPNOTSUPP, EISDIR, EINVAL}) {
    SCOPED_TRACE(refusal);
    gRefusal = refusal;
    const int lastError = LastError();
    int handle = -1;
    bool made = true;
    ASSERT_EQ(CreateUnnamed("C:\\NEW.TXT", 0, handle, made), kOk);
    EXPECT_FALSE(made);
    EXPECT_EQ(LastError(), lastError);
    EXPECT_EQ(HostNames("c"), std::vector<std::string>{});
  }
}

// The directory swapped meanwhile for a link that leads out of the drive: the copy never
// gets its name out there.
TEST_F(UnnamedFiles, ALinkSwappedInForTheDirectoryNeverLeadsTheNameOutOfTheDrive) {
  if (!hostMakesThem_) GTEST_SKIP() << "the host makes no file without a name here";
  scratch.MakeDir("c/SUB");
  scratch.MakeDir("outside");
  int handle = -1;
  bool made = false;
  ASSERT_EQ(CreateUnnamed("C:\\SUB\\NEW.TXT", 0, handle, made), kOk);
  ASSERT_TRUE(made);
  ASSERT_EQ(WriteAll(handle, "ours"), kOk);
  fs::rename(scratch / "c/SUB", scratch / "c/MOVED");
  fs::create_directory_symlink(scratch / "outside", scratch / "c/SUB");
  NameUnnamed(handle, "C:\\SUB\\NEW.TXT");
  EXPECT_EQ(Close(handle), kOk);
  EXPECT_EQ(HostNames("outside"), std::vector<std::string>{});
}

}  // namespace
}  // namespace drivetest
