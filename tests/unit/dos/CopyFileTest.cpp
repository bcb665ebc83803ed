// Copy support: existence and size queries, and the copy with its failure paths.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/HostTools.h"
#include "support/ScratchDrives.h"
#include "dos/CopyFile.h"
#include "dos/ServiceErrorState.h"
#include "dos/DriveServices.h"
#include "dos/FileQueries.h"

namespace {

namespace fs = std::filesystem;
namespace kernel = platform::kernel;
namespace drives = platform::drives;

constexpr std::size_t kCopyBuffer = 15360;

// A DOS date and time: 1994-05-06 10:20:30.
constexpr std::uint16_t kDate = ((1994 - 1980) << 9) | (5 << 5) | 6;
constexpr std::uint16_t kTime = (10 << 11) | (20 << 5) | (30 / 2);

class CopySupport : public testsupport::ServiceDrives {
 protected:
  // Whatever a copy did, it left no file open: the next open gets the first file handle.
  void TearDown() override {
    WriteC("PROBE.TXT", "");
    int handle = -1;
    EXPECT_EQ(kernel::Open("C:\\PROBE.TXT", kernel::kOpenRead, handle), kernel::kOk);
    EXPECT_EQ(handle, 5) << "a file was left open";
    kernel::Close(handle);
    ServiceDrives::TearDown();
  }

  // Copies with a buffer of the given size; the error number afterwards.
  static int Copy(const std::string& from, const std::string& to, std::size_t bufferSize = kCopyBuffer) {
    std::string buffer(bufferSize, '\0');
    dos::CopyFile(from, to, buffer);
    return dos::GetDosError();
  }

  // The copy to a name that does not exist yet, made without a name where the drive can;
  // the error number afterwards, -1 when it was not made that way and nothing was done.
  static int CopyAsNew(const std::string& from, const std::string& to) {
    std::string buffer(kCopyBuffer, '\0');
    if (!dos::CopyFileAsNew(from, to, buffer)) return -1;
    return dos::GetDosError();
  }

  static void SetDateTime(const std::string& dosPath, std::uint16_t date, std::uint16_t time) {
    int handle = -1;
    ASSERT_EQ(kernel::Open(dosPath, kernel::kOpenReadWrite, handle), kernel::kOk);
    ASSERT_EQ(kernel::SetFileDateTime(handle, date, time), kernel::kOk);
    kernel::Close(handle);
  }

  static std::pair<std::uint16_t, std::uint16_t> DateTime(const std::string& dosPath) {
    int handle = -1;
    std::uint16_t date = 0, time = 0;
    EXPECT_EQ(kernel::Open(dosPath, kernel::kOpenRead, handle), kernel::kOk);
    EXPECT_EQ(kernel::GetFileDateTime(handle, date, time), kernel::kOk);
    kernel::Close(handle);
    return {date, time};
  }

  // Files of the root of a drive's host directory.
  static std::size_t Entries(const std::string& hostDir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(hostDir), fs::directory_iterator()));
  }
};

TEST_F(CopySupport, CopiesDataAndDateTime) {
  std::string content;
  for (int i = 0; i < 40000; ++i) content += static_cast<char>(i * 7);
  WriteC("SOURCE.BIN", content);
  SetDateTime("C:\\SOURCE.BIN", kDate, kTime);
  EXPECT_EQ(Copy("C:\\SOURCE.BIN", "A:\\COPY.BIN"), 0);
  EXPECT_EQ(scratch.Read("a/COPY.BIN"), content);
  EXPECT_EQ(DateTime("A:\\COPY.BIN"), std::make_pair(kDate, kTime));
  EXPECT_EQ(DateTime("C:\\SOURCE.BIN"), std::make_pair(kDate, kTime));
}

// Copies onto a diskette image read back by mtools: each file whole with its source's date
// and time, the file already there unchanged, and fsck.fat finding nothing to mend.
TEST_F(CopySupport, CopiesOntoADisketteImageAsMtoolsReadsThem) {
  const std::string image = scratch / "copy.img";
  ASSERT_EQ(testsupport::RunHostTool("mformat", {"-C", "-f", "1440", "-i", image, "::"}).status, 0);
  scratch.Write("beside.txt", "beside");
  ASSERT_EQ(testsupport::RunHostTool("mcopy", {"-i", image, scratch / "beside.txt", "::BESIDE.TXT"}).status, 0);
  Map({{testsupport::kDriveC, C(), false, {}}, {testsupport::kDriveA, image, false, {}}});
  struct Case {
    const char* name;
    std::size_t size;
  };
  for (const Case& c : {Case{"EMPTY.TXT", 0}, Case{"SMALL.TXT", 100}, Case{"BIG.DAT", 40000}}) {
    SCOPED_TRACE(c.name);
    std::string content;
    for (std::size_t i = 0; i < c.size; ++i) content += static_cast<char>(i * 13 + c.size);
    WriteC(c.name, content);
    SetDateTime(std::string("C:\\") + c.name, kDate, kTime);
    EXPECT_EQ(Copy(std::string("C:\\") + c.name, std::string("A:\\") + c.name), 0);
    EXPECT_EQ(testsupport::RunHostTool("mtype", {"-i", image, std::string("::") + c.name}).out, content);
  }
  const std::string listing = testsupport::RunHostTool("mdir", {"-i", image, "::"}).out;
  for (const char* line : {"EMPTY    TXT         0 1994-05-06  10:20", "SMALL    TXT       100 1994-05-06  10:20",
                           "BIG      DAT     40000 1994-05-06  10:20"})
    EXPECT_NE(listing.find(line), std::string::npos) << line << " in\n" << listing;
  EXPECT_EQ(testsupport::RunHostTool("mtype", {"-i", image, "::BESIDE.TXT"}).out, "beside");
  EXPECT_TRUE(testsupport::FsckClean(image));
}

TEST_F(CopySupport, EmptySourceGivesAnEmptyCopyWithItsDateTime) {
  WriteC("EMPTY.TXT", "");
  SetDateTime("C:\\EMPTY.TXT", kDate, kTime);
  EXPECT_EQ(Copy("C:\\EMPTY.TXT", "C:\\EMPTY2.TXT"), 0);
  EXPECT_TRUE(fs::exists(C("EMPTY2.TXT")));
  EXPECT_EQ(fs::file_size(C("EMPTY2.TXT")), 0u);
  EXPECT_EQ(DateTime("C:\\EMPTY2.TXT"), std::make_pair(kDate, kTime));
}

TEST_F(CopySupport, ReplacesAnExistingDestinationAsANormalFile) {
  WriteC("NEW.TXT", "new");
  WriteC("OLD.TXT", "old and longer");
  EXPECT_EQ(Copy("C:\\NEW.TXT", "C:\\OLD.TXT"), 0);
  EXPECT_EQ(ReadC("OLD.TXT"), "new");
  std::uint8_t attributes = 0;
  ASSERT_EQ(kernel::GetAttributes("C:\\OLD.TXT", attributes), kernel::kOk);
  EXPECT_EQ(attributes & (kernel::kAttrReadOnly | kernel::kAttrHidden | kernel::kAttrSystem), 0);
}

TEST_F(CopySupport, PathLengths) {
  const std::string host = "DIR00001/DIR00002/DIR00003/DIR00004/DIR00005/DIR00006/";
  const std::string dir = "C:\\DIR00001\\DIR00002\\DIR00003\\DIR00004\\DIR00005\\DIR00006\\";
  const std::string path64 = dir + "SEVEN.T", path65 = dir + "SEVEN.TX";
  ASSERT_EQ(path64.size(), 64u);
  ASSERT_EQ(path65.size(), 65u);
  WriteC(host + "SEVEN.T", "seven");
  WriteC(host + "SEVEN.TX", "seven");

  // 64 characters fit, with the smallest buffer that holds them.
  EXPECT_EQ(Copy(path64, "C:\\OUT64.TXT", 65), 0);
  EXPECT_EQ(ReadC("OUT64.TXT"), "seven");
  EXPECT_EQ(Copy("C:\\OUT64.TXT", path64, 65), 0);

  EXPECT_EQ(Copy(path65, "C:\\OUT65.TXT"), 64);
  EXPECT_FALSE(fs::exists(C("OUT65.TXT")));
  EXPECT_EQ(Copy("C:\\OUT64.TXT", path65), 64);
  EXPECT_EQ(ReadC(host + "SEVEN.TX"), "seven");
  EXPECT_EQ(Copy("", "C:\\X.TXT"), 64);
}

TEST_F(CopySupport, BufferMustHoldAPath) {
  WriteC("SMALL.TXT", "0123456789");
  EXPECT_EQ(Copy("C:\\SMALL.TXT", "C:\\B64.TXT", 64), 83);
  EXPECT_FALSE(fs::exists(C("B64.TXT")));
  EXPECT_EQ(Copy("C:\\SMALL.TXT", "C:\\B0.TXT", 0), 83);
  EXPECT_EQ(Copy("C:\\SMALL.TXT", "C:\\B65.TXT", 65), 0);
  EXPECT_EQ(ReadC("B65.TXT"), "0123456789");
}

TEST_F(CopySupport, SourceRefusals) {
  EXPECT_EQ(Copy("C:\\MISSING.TXT", "C:\\OUT.TXT"), 53);
  EXPECT_EQ(Copy("C:\\NODIR\\X.TXT", "C:\\OUT.TXT"), 76);
  EXPECT_EQ(Copy("B:\\X.TXT", "C:\\OUT.TXT"), 71);
  EXPECT_FALSE(fs::exists(C("OUT.TXT")));
}

// A copy keeps its source's read and execute bits (a host program stays one); its write
// bits are the DOS read-only rule's, so the copy of a read-only file is writable.
TEST_F(CopySupport, KeepsTheSourcesHostPermissionsButTheWriteBits) {
  using P = fs::perms;
  constexpr P kWrite = P::owner_write | P::group_write | P::others_write;
  constexpr P kAll = P::owner_all | P::group_all | P::others_all;
  const P sources[] = {
      P::owner_all | P::group_read | P::group_exec | P::others_read | P::others_exec,  // a program
      P::owner_read | P::owner_write,                                                  // private
      P::owner_read | P::owner_exec,                                                   // read-only program
  };
  for (const P source : sources) {
    WriteC("HELLO.COM", "program");
    fs::permissions(C("HELLO.COM"), source);
    fs::remove(Host(testsupport::kDriveA, "HELLO.COM"));
    fs::remove(C("NEW.COM"));
    EXPECT_EQ(Copy("C:\\HELLO.COM", "A:\\HELLO.COM"), 0);
    // A new file on a host folder, made without a name where the host makes such files.
    const int asNew = CopyAsNew("C:\\HELLO.COM", "C:\\NEW.COM");
    EXPECT_TRUE(asNew == 0 || (asNew == -1 && !fs::exists(C("NEW.COM")))) << asNew;
    if (asNew == -1) {
      EXPECT_EQ(Copy("C:\\HELLO.COM", "C:\\NEW.COM"), 0);
    }
    for (const fs::path& made : std::vector<fs::path>{Host(testsupport::kDriveA, "HELLO.COM"), C("NEW.COM")}) {
      const P copy = fs::status(made).permissions() & kAll;
      EXPECT_EQ(copy & ~kWrite, source & ~kWrite) << made << " " << static_cast<int>(source);
      EXPECT_NE(copy & P::owner_write, P::none) << made << " " << static_cast<int>(source);
    }
    EXPECT_EQ(fs::status(C("HELLO.COM")).permissions(), source);
    fs::permissions(C("HELLO.COM"), P::owner_read | P::owner_write);
  }
}

TEST_F(CopySupport, ReadOnlyDestinationIsLeftUnchanged) {
  WriteC("SOURCE.TXT", "source");
  WriteC("LOCKED.TXT", "locked content");
  fs::permissions(C("LOCKED.TXT"), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(Copy("C:\\SOURCE.TXT", "C:\\LOCKED.TXT"), 87);
  EXPECT_EQ(ReadC("LOCKED.TXT"), "locked content");
}

TEST_F(CopySupport, DestinationThatIsADirectory) {
  WriteC("SOURCE.TXT", "source");
  scratch.MakeDir("c/SUBDIR");
  EXPECT_EQ(Copy("C:\\SOURCE.TXT", "C:\\SUBDIR"), 75);
  EXPECT_TRUE(fs::is_directory(C("SUBDIR")));
}

TEST_F(CopySupport, FullRootDirectory) {
  WriteC("SOURCE.TXT", "source");
  for (int i = 0; i < 112; ++i) scratch.Write("a/F" + std::to_string(i) + ".TXT", "");
  EXPECT_EQ(Copy("C:\\SOURCE.TXT", "A:\\ONE-MORE.TXT"), 67);
  EXPECT_EQ(Entries(Host(testsupport::kDriveA)), 112u);
}

TEST_F(CopySupport, FullDiskDeletesThePartialCopy) {
  WriteC("BIG.BIN", std::string(400 * 1024, 'b'));
  scratch.Write("a/KEEP.TXT", "keep");
  const std::uint32_t freeBefore = dos::DiskFreeBytes("A:");
  EXPECT_EQ(Copy("C:\\BIG.BIN", "A:\\BIG.BIN"), 61);
  EXPECT_FALSE(fs::exists(Host(testsupport::kDriveA, "BIG.BIN")));
  EXPECT_EQ(scratch.Read("a/KEEP.TXT"), "keep");
  EXPECT_EQ(dos::DiskFreeBytes("A:"), freeBefore);
  EXPECT_EQ(fs::file_size(C("BIG.BIN")), 400u * 1024u);
}

TEST_F(CopySupport, WriteProtectedDestination) {
  WriteC("SOURCE.TXT", "source");
  EXPECT_EQ(Copy("C:\\SOURCE.TXT", "R:\\COPY.TXT"), 70);
  EXPECT_FALSE(fs::exists(Host(testsupport::kDriveR, "COPY.TXT")));
}

TEST_F(CopySupport, SameFileIsRefusedBeforeAnythingIsCreated) {
  WriteC("SAME.TXT", "precious");
  scratch.MakeDir("c/SUB");
  fs::create_hard_link(C("SAME.TXT"), C("SUB/LINK.TXT"));
  for (const char* destination : {"C:\\SAME.TXT", "c:\\same.txt", "C:\\SUB\\..\\SAME.TXT", "C:SAME.TXT",
                                  "C:\\SUB\\LINK.TXT"}) {
    EXPECT_EQ(Copy("C:\\SAME.TXT", destination), 75) << destination;
    EXPECT_EQ(ReadC("SAME.TXT"), "precious") << destination;
    // The copy to a new name meets the same file as a name that exists: refused alike.
    EXPECT_EQ(CopyAsNew("C:\\SAME.TXT", destination), 75) << destination;
    EXPECT_EQ(ReadC("SAME.TXT"), "precious") << destination;
  }
  // An ordinary copy is not taken for the same file.
  EXPECT_EQ(Copy("C:\\SAME.TXT", "C:\\SUB\\OTHER.TXT"), 0);
  EXPECT_EQ(ReadC("SUB/OTHER.TXT"), "precious");
}

TEST_F(CopySupport, BreakCheckingIsPutBack) {
  WriteC("SOURCE.TXT", "source");
  for (bool setting : {true, false}) {
    kernel::SetBreakChecking(setting);
    Copy("C:\\SOURCE.TXT", "C:\\COPY.TXT");
    EXPECT_EQ(kernel::GetBreakChecking(), setting);
    Copy("C:\\SOURCE.TXT", "C:\\COPY.TXT", 10);
    EXPECT_EQ(kernel::GetBreakChecking(), setting);
  }
}

TEST_F(CopySupport, ExistsAndSize) {
  WriteC("FIVE.TXT", "12345");
  scratch.MakeDir("c/ADIR");
  EXPECT_EQ(dos::FileExists("C:\\FIVE.TXT"), -1);
  EXPECT_EQ(dos::FileSize("c:\\five.txt"), 5);
  EXPECT_EQ(dos::DosFailed(), 0);

  EXPECT_EQ(dos::FileExists("C:\\NONE.TXT"), 0);
  EXPECT_EQ(dos::DosFailed(), 0);  // simply not there
  EXPECT_EQ(dos::FileSize("C:\\NONE.TXT"), -1);
  EXPECT_NE(dos::DosFailed(), 0);

  EXPECT_EQ(dos::FileExists("C:\\ADIR"), 0);  // a directory is not a file
  EXPECT_EQ(dos::FileSize("C:\\ADIR"), -1);

  EXPECT_EQ(dos::FileExists("C:\\NODIR\\X.TXT"), 0);
  EXPECT_EQ(dos::GetDosError(), 76);
  EXPECT_EQ(dos::FileExists("B:\\X.TXT"), 0);
  EXPECT_EQ(dos::GetDosError(), 71);
  EXPECT_EQ(dos::FileSize("B:\\X.TXT"), -1);
  EXPECT_EQ(dos::GetDosError(), 71);
  EXPECT_EQ(dos::FileExists(std::string(65, 'X')), 0);
  EXPECT_EQ(dos::GetDosError(), 64);
}

TEST_F(CopySupport, HiddenSourceIsFoundAndCopiedAsANormalFile) {
  WriteC("HIDDEN.TXT", "hidden");
  ASSERT_EQ(kernel::SetAttributes("C:\\HIDDEN.TXT", kernel::kAttrHidden | kernel::kAttrArchive), kernel::kOk);
  std::uint8_t attributes = 0;
  ASSERT_EQ(kernel::GetAttributes("C:\\HIDDEN.TXT", attributes), kernel::kOk);
  if ((attributes & kernel::kAttrHidden) == 0) GTEST_SKIP() << "no extended attributes on this file system";
  EXPECT_EQ(dos::FileExists("C:\\HIDDEN.TXT"), -1);
  EXPECT_EQ(dos::FileSize("C:\\HIDDEN.TXT"), 6);
  EXPECT_EQ(Copy("C:\\HIDDEN.TXT", "C:\\SHOWN.TXT"), 0);
  ASSERT_EQ(kernel::GetAttributes("C:\\SHOWN.TXT", attributes), kernel::kOk);
  EXPECT_EQ(attributes & kernel::kAttrHidden, 0);
  EXPECT_EQ(ReadC("SHOWN.TXT"), "hidden");
  ASSERT_EQ(kernel::GetAttributes("C:\\HIDDEN.TXT", attributes), kernel::kOk);  // the source as it was
  EXPECT_EQ(attributes, kernel::kAttrHidden | kernel::kAttrArchive);
}

}  // namespace

namespace {

// A file of 2 GiB and more is copied whole, whatever size its directory entry shows.
TEST_F(CopySupport, FilesOfTwoGibibytesAndMoreAreCopiedWhole) {
  constexpr std::uintmax_t kSize = (std::uintmax_t{2} << 30) + 4096;
  const std::string tail = "the end of a large file";
  {
    std::FILE* out = std::fopen(C("HUGE.BIN").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("the start", out);
    std::fclose(out);
  }
  fs::resize_file(C("HUGE.BIN"), kSize - tail.size());  // sparse: no disk space for the hole
  {
    std::FILE* out = std::fopen(C("HUGE.BIN").c_str(), "ab");
    std::fputs(tail.c_str(), out);
    std::fclose(out);
  }
  ASSERT_EQ(fs::file_size(C("HUGE.BIN")), kSize);
  EXPECT_EQ(dos::FileSize("C:\\HUGE.BIN"), 2147483647);
  // The copy is written out in full; a machine without the room cannot show anything here.
  if (fs::space(C()).available < kSize + (std::uintmax_t{512} << 20))
    GTEST_SKIP() << "less than 2.5 GiB free where the test's drive lies";

  EXPECT_EQ(Copy("C:\\HUGE.BIN", "C:\\HUGECOPY.BIN"), 0);
  ASSERT_EQ(fs::file_size(C("HUGECOPY.BIN")), kSize);
  std::FILE* in = std::fopen(C("HUGECOPY.BIN").c_str(), "rb");
  ASSERT_NE(in, nullptr);
  char start[10] = {};
  ASSERT_EQ(std::fread(start, 1, 9, in), 9u);
  EXPECT_STREQ(start, "the start");
  ASSERT_EQ(fseeko(in, static_cast<off_t>(kSize - tail.size()), SEEK_SET), 0);
  std::string end(tail.size(), '\0');
  ASSERT_EQ(std::fread(end.data(), 1, end.size(), in), end.size());
  EXPECT_EQ(end, tail);
  std::fclose(in);
  fs::remove(C("HUGECOPY.BIN"));
}

}  // namespace

namespace {

// A file whose size the host does not know (its directory entry says 0 bytes) is copied
// as far as it can be read, not cut off where the size says it ends.
TEST_F(CopySupport, AFileOfUnknownSizeIsCopiedAsFarAsItReads) {
  drives::ConfigureDrives({{testsupport::kDriveC, C(), false, ""}, {15, "/proc/self", false, ""}});
  kernel::SetCurrentDrive(testsupport::kDriveC);
  ASSERT_EQ(dos::FileExists("P:\\STATUS"), -1);
  EXPECT_EQ(Copy("P:\\STATUS", "C:\\STATUS.TXT"), 0);
  EXPECT_EQ(scratch.Read("c/STATUS.TXT").rfind("Name:", 0), 0u);
}

// A read fault from the host in the middle of a copy: the memory file of a process cannot be
// read at offset 0 (EIO). The destination has been created by then and remains; nothing asks
// the user anything, and the previous handler is back afterwards.
TEST_F(CopySupport, DeviceErrorDuringTheCopyLeavesThePartialCopy) {
  drives::ConfigureDrives({{testsupport::kDriveC, C(), false, ""}, {15, "/proc/self", false, ""}});
  kernel::SetCurrentDrive(testsupport::kDriveC);
  ASSERT_EQ(dos::FileExists("P:\\MEM"), -1);
  const kernel::CriticalHandler original = kernel::GetCriticalHandler();
  static int prompted = 0;
  kernel::SetCriticalHandler([](int, int) {
    ++prompted;
    return kernel::CriticalAction::kFail;
  });
  EXPECT_EQ(Copy("P:\\MEM", "C:\\PARTIAL.BIN"), 57);
  EXPECT_TRUE(fs::exists(C("PARTIAL.BIN")));
  EXPECT_EQ(prompted, 0);
  kernel::SetCriticalHandler(original);

  // Both files were closed: the next open gets the first file handle again.
  int handle = -1;
  EXPECT_EQ(kernel::Open("C:\\PARTIAL.BIN", kernel::kOpenRead, handle), kernel::kOk);
  EXPECT_EQ(handle, 5);
  kernel::Close(handle);
}

}  // namespace
