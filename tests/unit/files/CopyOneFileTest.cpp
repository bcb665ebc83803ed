// One file copied to a name that does not exist yet, on a host directory: made without a
// name and named when whole; a host that makes no such file gets the copy through a named
// temporary; a name that another program takes meanwhile is left as it is, and the copy
// meets it as the temporary's rename onto it always did.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/ServiceErrorState.h"
#include "files/CopyOneFile.h"
#include "platform/drives/UnnamedFiles.h"
#include "rt/RunTimeErrors.h"
#include "support/ScrambleRule.h"
#include "support/ScratchDrives.h"

namespace {

namespace drives = platform::drives;
namespace fs = std::filesystem;

constexpr std::time_t kSourceTime = 1'049'617'810;  // 2003-04-06, an even second
const std::string kData = testsupport::Bytes(200000, 7);

int gOpens = 0;      // how often the host was asked for a file without a name
int gRefusal = 0;    // what it answers
std::string gTaken;  // a host path another program writes right after the ask

int Refuse(int, const char*, int, unsigned) {
  ++gOpens;
  errno = gRefusal;
  return -1;
}

// A file without a name that cannot be linked into the directory (as on a file system that
// makes such files but links none): made on another file system.
int OpenElsewhere(int, const char* path, int flags, unsigned mode) {
  ++gOpens;
  const int elsewhere = open("/dev/shm", O_PATH | O_DIRECTORY | O_CLOEXEC);
  const int fd = elsewhere < 0 ? -1 : openat(elsewhere, path, flags, static_cast<mode_t>(mode));
  if (elsewhere >= 0) close(elsewhere);
  return fd;
}

int OpenThenTheNameIsTaken(int dirFd, const char* path, int flags, unsigned mode) {
  ++gOpens;
  const int fd = openat(dirFd, path, flags, static_cast<mode_t>(mode));
  const int made = open(gTaken.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (made >= 0) {
    if (write(made, "theirs", 6) != 6) ADD_FAILURE() << "not written";
    close(made);
  }
  return fd;
}

class CopyOneFile : public testsupport::KernelDrives {
 protected:
  void SetUp() override {
    KernelDrives::SetUp();
    testsupport::RecordRaisedErrors();
    MapDrives({{testsupport::kDriveC, "c"}, {testsupport::kDriveD, "d"}});
    WriteC("SRC.DAT", kData);
    const timespec times[2] = {{kSourceTime, 0}, {kSourceTime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, C("SRC.DAT").c_str(), times, 0), 0);
    scratch.Write("d/BESIDE.TXT", "beside");
    gOpens = 0;
  }
  void TearDown() override {
    drives::SetUnnamedOpenCallForTests(nullptr);
    rt::SetErrorHandler(nullptr);
    KernelDrives::TearDown();
  }
  void CopyNew() {
    std::string buffer(15360, ' ');
    files::CopyOneFile("C:\\SRC.DAT", "D:\\SRC.DAT", buffer, false, static_cast<std::int64_t>(kData.size()),
                       std::int64_t{1} << 40);
  }
  std::vector<std::string> NamesOfD() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch / "d")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::time_t MTime(const std::string& host) {
    struct stat st {};
    return stat(host.c_str(), &st) == 0 ? st.st_mtime : 0;
  }
  // The copy is whole, dated as its source, and nothing but it came beside the other file.
  void ExpectTheWholeCopyAlone() {
    EXPECT_FALSE(dos::DosFailed());
    EXPECT_TRUE(scratch.Read("d/SRC.DAT") == kData);
    EXPECT_EQ(MTime(Host(testsupport::kDriveD, "SRC.DAT")), kSourceTime);
    EXPECT_EQ(NamesOfD(), (std::vector<std::string>{"BESIDE.TXT", "SRC.DAT"}));
    EXPECT_EQ(scratch.Read("d/BESIDE.TXT"), "beside");
  }
};

TEST_F(CopyOneFile, ANewCopyIsWholeWithItsDateAndNothingBesideIt) {
  CopyNew();
  ExpectTheWholeCopyAlone();
}

TEST_F(CopyOneFile, AHostWithoutFilesWithoutANameGetsTheCopyThroughATemporary) {
  drives::SetUnnamedOpenCallForTests(Refuse);
  for (const int refusal : {EOPNOTSUPP, EISDIR, EINVAL}) {
    SCOPED_TRACE(refusal);
    gRefusal = refusal;
    fs::remove(scratch / "d/SRC.DAT");
    gOpens = 0;
    CopyNew();
    EXPECT_EQ(gOpens, 1);
    ExpectTheWholeCopyAlone();
  }
}

TEST_F(CopyOneFile, ANameTakenWhileTheCopyIsMadeStaysTheirsAndIsReportedAsARenameOntoItWas) {
  const int probe = open((scratch / "d").c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (probe < 0) GTEST_SKIP() << "the host makes no file without a name here";
  close(probe);
  gTaken = Host(testsupport::kDriveD, "SRC.DAT");
  drives::SetUnnamedOpenCallForTests(OpenThenTheNameIsTaken);
  CopyNew();
  EXPECT_EQ(gOpens, 1);
  ASSERT_TRUE(dos::DosFailed());
  EXPECT_EQ(dos::GetDosError(), 75);
  EXPECT_EQ(testsupport::TakeRaised(), std::vector<int>{75});  // the refused rename's own report
  EXPECT_EQ(scratch.Read("d/SRC.DAT"), "theirs");
  EXPECT_EQ(NamesOfD(), (std::vector<std::string>{"BESIDE.TXT", "SRC.DAT"}));
  EXPECT_TRUE(ReadC("SRC.DAT") == kData);
}

TEST_F(CopyOneFile, ACopyWithoutANameThatCannotBeLinkedGoesThroughATemporary) {
  struct stat shm {}, here {};
  if (stat("/dev/shm", &shm) != 0 || stat((scratch / "d").c_str(), &here) != 0 || shm.st_dev == here.st_dev)
    GTEST_SKIP() << "no /dev/shm on another file system";
  const int probe = open("/dev/shm", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (probe < 0) GTEST_SKIP() << "/dev/shm makes no file without a name";
  close(probe);
  drives::SetUnnamedOpenCallForTests(OpenElsewhere);
  CopyNew();
  EXPECT_EQ(gOpens, 1);
  ExpectTheWholeCopyAlone();
}

}  // namespace
