// Device conditions from real conditions: they reach the critical-error handler, then fail
// with 19 + their code; Retry repeats the request.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "support/ScratchDrives.h"

namespace drivetest {
namespace {

using namespace platform::kernel;

using CriticalErrors = testsupport::KernelDrives;

// The mapped host directory is never made by this test, so the requests meet a drive with nothing
// in it. They must answer kNotReady, not a path error, and report to the handler first.
TEST_F(CriticalErrors, MissingDriveDirectoryIsNotReady) {
  Map({{0, scratch / "diskette", false, {}}, {2, scratch / "c", false, {}}});
  struct Call {
    // The requests sit in lambdas so that each one runs inside the loop, after the record of
    // handler calls has been emptied.
    const char* what;
    std::function<int()> call;
  };
  int handle = 0;
  std::uint8_t attributes = 0;
  FindData found;
  const Call calls[] = {
      {"open", [&] { return Open("A:\\FILE.TXT", kOpenRead, handle); }},
      {"create", [&] { return Create("A:\\FILE.TXT", 0, handle); }},
      {"find", [&] { return FindFirst("A:\\*.*", 0x16, found); }},
      {"cd", [&] { return ChangeDirectory("A:\\"); }},
      {"attributes", [&] { return GetAttributes("A:\\X", attributes); }},
      {"mkdir", [&] { return MakeDirectory("A:\\X"); }},
  };
  for (const Call& c : calls) {
    // Emptied per request, so a size of 1 below means this request asked the handler exactly once.
    CriticalCalls().clear();
    EXPECT_EQ(c.call(), kNotReady) << c.what;
    ASSERT_EQ(CriticalCalls().size(), 1u) << c.what;
    EXPECT_EQ(CriticalCalls()[0].code, kCriticalNotReady);
    EXPECT_EQ(CriticalCalls()[0].drive, 0);
  }
  // GetDiskFigures counts drives from 1 (1 is A:), while Map and the handler's record count from
  // 0.
  DiskFigures figures;
  EXPECT_FALSE(GetDiskFigures(1, figures));
  // Retry while the diskette stays out asks again each time.
  CriticalCalls().clear();
  // Two retries make three attempts: each one fails and asks the handler, and after the third
  // there is no retry left, so kNotReady comes back.
  RetriesLeft() = 2;
  EXPECT_EQ(ChangeDirectory("A:\\"), kNotReady);
  EXPECT_EQ(CriticalCalls().size(), 3u);
}

// Kept at namespace scope because the handler below is a lambda that captures nothing.
std::string gInsertDiskette;

TEST_F(CriticalErrors, RetryRepeatsTheRequestOnceTheDiskIsThere) {
  gInsertDiskette = scratch / "diskette";
  Map({{0, gInsertDiskette, false, {}}});
  // This handler adds to CriticalCalls itself, as the count below depends on it. It answers Retry
  // every time, so the directory it makes is what ends the repeating.
  SetCriticalHandler([](int code, int drive) {
    CriticalCalls().push_back({code, drive});
    mkdir(gInsertDiskette.c_str(), 0755);  // the user puts a diskette in and answers Retry
    return CriticalAction::kRetry;
  });
  int handle = 0;
  EXPECT_EQ(Create("A:\\NEW.TXT", 0, handle), kOk);
  EXPECT_EQ(CriticalCalls().size(), 1u);
  Close(handle);
  // Looks on the host, past the kernel, to see that the repeated Create made its file in the new
  // directory.
  EXPECT_EQ(access((gInsertDiskette + "/NEW.TXT").c_str(), F_OK), 0);
}

TEST_F(CriticalErrors, ReadOnlyDriveIsWriteProtected) {
  scratch.Write("wp/file.txt", "keep");
  Map({{1, scratch / "wp", true, {}}});
  int handle = 0;
  struct Call {
    const char* what;
    std::function<int()> call;
  };
  // B:\DIR does not exist, as the mkdir before it is refused, yet rmdir also answers
  // kWriteProtected: the protection counts before the path does.
  const Call writes[] = {
      {"create", [&] { return Create("B:\\NEW.TXT", 0, handle); }},
      {"open for writing", [&] { return Open("B:\\FILE.TXT", kOpenReadWrite, handle); }},
      {"delete", [&] { return Delete("B:\\FILE.TXT"); }},
      {"rename", [&] { return Rename("B:\\FILE.TXT", "B:\\OTHER.TXT"); }},
      {"mkdir", [&] { return MakeDirectory("B:\\DIR"); }},
      {"rmdir", [&] { return RemoveDirectory("B:\\DIR"); }},
      {"attributes", [&] { return SetAttributes("B:\\FILE.TXT", kAttrReadOnly); }},
  };
  for (const Call& c : writes) {
    CriticalCalls().clear();
    EXPECT_EQ(c.call(), kWriteProtected) << c.what;
    ASSERT_EQ(CriticalCalls().size(), 1u) << c.what;
    EXPECT_EQ(CriticalCalls()[0].code, kCriticalWriteProtected) << c.what;
    EXPECT_EQ(CriticalCalls()[0].drive, 1);
  }
  CriticalCalls().clear();
  EXPECT_EQ(ReadFile("B:\\FILE.TXT"), "keep");  // reading is fine
  EXPECT_TRUE(CriticalCalls().empty());
  // The successful read does not reset the last error, so the one from the refused SetAttributes
  // is still there.
  EXPECT_EQ(LastError(), kWriteProtected);
  // Without a handler the request fails at once.
  SetCriticalHandler(nullptr);
  EXPECT_EQ(Delete("B:\\FILE.TXT"), kWriteProtected);
  EXPECT_EQ(scratch.Read("wp/file.txt"), "keep");
}

TEST_F(CriticalErrors, CapacityDriveFillsUpWithAShortWrite) {
  scratch.MakeDir("a");
  Map({{0, scratch / "a", false, "360K"}});
  DiskFigures figures;
  ASSERT_TRUE(GetDiskFigures(1, figures));
  // 354 clusters of 2 sectors of 512 bytes: 354 * 1024 = 362496.
  EXPECT_EQ(std::uint64_t{figures.freeClusters} * figures.sectorsPerCluster * figures.bytesPerSector, 362496u);
  EXPECT_EQ(figures.sectorsPerCluster, 2);
  EXPECT_EQ(figures.totalClusters, 354);
  const std::string big(300000, 'x');
  std::size_t written = 0;
  ASSERT_EQ(WriteFile("A:\\ONE.BIN", big, &written), kOk);
  EXPECT_EQ(written, big.size());
  ASSERT_TRUE(GetDiskFigures(1, figures));
  // Space goes by whole clusters, rounded up: 300000 bytes take 293 of 1024, which leaves 61.
  EXPECT_EQ(figures.freeClusters, 354 - (300000 + 1023) / 1024);
  ASSERT_EQ(WriteFile("A:\\TWO.BIN", big, &written), kOk);  // success, but short
  // The second file gets the 61 clusters left, 62464 of its 300000 bytes.
  EXPECT_EQ(written, std::size_t{354 - 293} * 1024);
  ASSERT_TRUE(GetDiskFigures(1, figures));
  EXPECT_EQ(figures.freeClusters, 0);
  int handle = 0;
  EXPECT_EQ(MakeDirectory("A:\\FULL"), kAccessDenied);  // no cluster for it
  // What is left of a file's last cluster can still be written.
  ASSERT_EQ(Open("A:\\ONE.BIN", kOpenReadWrite, handle), kOk);
  std::int64_t position = 0;
  ASSERT_EQ(Seek(handle, 0, 2, position), kOk);
  ASSERT_EQ(Write(handle, big.data(), 100, written), kOk);
  // The 293 clusters hold 300032 bytes, so only 32 of the 100 asked for fit, although no cluster
  // is free.
  EXPECT_EQ(written, 293u * 1024 - 300000);
  Close(handle);
  // Emptied again, it is a fresh diskette.
  ASSERT_EQ(Delete("A:\\ONE.BIN"), kOk);
  ASSERT_EQ(Delete("A:\\TWO.BIN"), kOk);
  ASSERT_TRUE(GetDiskFigures(1, figures));
  EXPECT_EQ(std::uint64_t{figures.freeClusters} * 1024, 362496u);
  EXPECT_TRUE(CriticalCalls().empty());
  (void)handle;
}

TEST_F(CriticalErrors, FullRootDirectoryRefusesCreate) {
  scratch.MakeDir("a");
  Map({{0, scratch / "a", false, "1.44M"}});
  DiskFigures figures;
  ASSERT_TRUE(GetDiskFigures(1, figures));
  // Clusters are a single sector here, so 1457664 bytes are the 2847 clusters the last check
  // starts from.
  EXPECT_EQ(std::uint64_t{figures.freeClusters} * 512, 1457664u);
  // The files are empty and take no clusters, so it is the 224 entries of the root that run out,
  // not the space.
  for (int i = 0; i < 224; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "A:\\F%d.TXT", i);
    ASSERT_EQ(WriteFile(name, ""), kOk) << i;
  }
  int handle = 0;
  EXPECT_EQ(Create("A:\\ONEMORE.TXT", 0, handle), kAccessDenied);
  EXPECT_EQ(MakeDirectory("A:\\DIR"), kAccessDenied);
  EXPECT_EQ(Create("A:\\F7.TXT", 0, handle), kOk);  // replacing one is fine
  Close(handle);
  // Deleting one file frees one root entry, which the directory then takes.
  ASSERT_EQ(Delete("A:\\F0.TXT"), kOk);
  ASSERT_EQ(MakeDirectory("A:\\DIR"), kOk);
  // Subdirectories are not limited: they grow by clusters.
  for (int i = 0; i < 40; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "A:\\DIR\\G%d.TXT", i);
    ASSERT_EQ(WriteFile(name, ""), kOk) << i;
  }
  ASSERT_TRUE(GetDiskFigures(1, figures));
  // The 42 entries are the 40 files with "." and ".."; at 16 entries to a sector, that needs
  // three.
  EXPECT_EQ(figures.freeClusters, 2847 - 3);  // 42 entries of 32 bytes take three sectors
}

}  // namespace
}  // namespace drivetest
