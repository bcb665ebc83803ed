// Handle services and the error state, over scratch drives.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ScratchDrives.h"
#include "dos/ServiceErrorState.h"
#include "dos/HandleServices.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ServiceDrives;

class HandleServices : public ServiceDrives {
 protected:
  int Open(const std::string& name) {
    // No open would give 12345, so a test sees only what OpenFile stored, including the -1 of a
    // refusal.
    int handle = 12345;
    dos::OpenFile(name, handle);
    return handle;
  }
};

// A path of exactly `length` characters naming a file in nested 8.3 directories of C:.
std::string PathOfLength(std::size_t length, std::string& hostRelative) {
  // Each round adds nine characters as long as at least one remains for the name. For 64, six
  // directories make 3 + 54 = 57 and the name gets 7 letters; for 65 it gets 8, still a valid 8.3
  // name. The length must be greater than 3, since the subtraction below is unsigned.
  std::string dos = "C:\\";
  hostRelative.clear();
  while (dos.size() + 9 + 1 <= length) {
    dos += "DIR00001\\";
    hostRelative += "DIR00001/";
  }
  const std::string name(length - dos.size(), 'F');
  dos += name;
  hostRelative += name;
  return dos;
}

TEST_F(HandleServices, PathOfSixtyFourIsTakenSixtyFiveIsRefused) {
  std::string host64;
  const std::string path64 = PathOfLength(64, host64);
  ASSERT_EQ(path64.size(), 64u);
  WriteC(host64, "data");
  const int handle = Open(path64);
  // Handles 0 to 4 are the standard devices, so the first file gets 5 or more.
  EXPECT_GE(handle, 5);
  EXPECT_EQ(dos::DosFailed(), 0);
  int h = handle;
  dos::CloseFile(h);

  std::string host65;
  const std::string path65 = PathOfLength(65, host65);
  ASSERT_EQ(path65.size(), 65u);
  // The file really exists, so the refusal can only come from the path's length: 64, not 53 for a
  // missing file.
  WriteC(host65, "data");
  EXPECT_EQ(Open(path65), -1);
  EXPECT_EQ(dos::DosFailed(), -1);
  EXPECT_EQ(dos::GetDosError(), 64);
  EXPECT_EQ(Open(""), -1);
  EXPECT_EQ(dos::GetDosError(), 64);
}

TEST_F(HandleServices, OpenRefusals) {
  WriteC("LOCKED.TXT", "x");
  // OpenFile asks for reading and writing, so a read-only file is refused at the open.
  fs::permissions(C("LOCKED.TXT"), fs::perms::owner_read);
  EXPECT_EQ(Open("C:\\LOCKED.TXT"), -1);
  EXPECT_EQ(dos::GetDosError(), 75);
  EXPECT_EQ(Open("C:\\MISSING.TXT"), -1);
  EXPECT_EQ(dos::GetDosError(), 53);
  EXPECT_EQ(Open("C:\\NODIR\\X.TXT"), -1);
  EXPECT_EQ(dos::GetDosError(), 76);
  EXPECT_EQ(Open("B:\\X.TXT"), -1);  // no diskette: intercepted, no prompt
  EXPECT_EQ(dos::GetDosError(), 71);
}

TEST_F(HandleServices, WriteProtectedDiskIsRecordedWithoutAPrompt) {
  // The file is there, and opening it is enough to meet the write protection; no write is
  // attempted.
  scratch.Write("r/DATA.TXT", "data");
  EXPECT_EQ(Open("R:\\DATA.TXT"), -1);
  EXPECT_EQ(dos::GetDosError(), 70);
  EXPECT_EQ(scratch.Read("r/DATA.TXT"), "data");
}

TEST_F(HandleServices, ShortReadFillsWhatThereIsAndKeepsTheRest) {
  WriteC("TEN.BIN", "0123456789");
  int handle = Open("C:\\TEN.BIN");
  ASSERT_GE(handle, 5);
  // From offset 8 only two of the ten bytes remain. They replace "ab", the other eight characters
  // of the buffer stay, and 62 reports the short read.
  std::int64_t position = 8;
  dos::SeekFile(handle, position);
  ASSERT_EQ(dos::DosFailed(), 0);
  std::string buffer = "abcdefghij";
  dos::ReadBlock(handle, buffer);
  EXPECT_EQ(buffer, "89cdefghij");
  EXPECT_EQ(dos::GetDosError(), 62);

  // The next service starts with a clear state.
  position = 0;
  dos::SeekFile(handle, position);
  EXPECT_EQ(dos::DosFailed(), 0);
  // The buffer's size is the number of bytes asked for, so four dots read four bytes.
  buffer = "....";
  dos::ReadBlock(handle, buffer);
  EXPECT_EQ(buffer, "0123");
  EXPECT_EQ(dos::DosFailed(), 0);
  dos::CloseFile(handle);
}

TEST_F(HandleServices, EmptyBuffersAreRefusedAndTouchNothing) {
  WriteC("KEEP.TXT", "keep me");
  int handle = Open("C:\\KEEP.TXT");
  ASSERT_GE(handle, 5);
  std::string empty;
  // In DOS a write of zero bytes cuts the file off at the current position, here the start.
  // Refusing the empty buffer is what keeps the content.
  dos::WriteBlock(handle, empty);
  EXPECT_EQ(dos::GetDosError(), 83);
  dos::ReadBlock(handle, empty);
  EXPECT_EQ(dos::GetDosError(), 83);
  dos::CloseFile(handle);
  EXPECT_EQ(ReadC("KEEP.TXT"), "keep me");
}

TEST_F(HandleServices, WriteAtThePositionAndCloseForReal) {
  WriteC("PATCH.TXT", "abcdef");
  int handle = Open("C:\\PATCH.TXT");
  ASSERT_GE(handle, 5);
  // Positions count from 0 at the start of the file, so the two bytes replace c and d.
  std::int64_t position = 2;
  dos::SeekFile(handle, position);
  std::string patch = "XY";
  dos::WriteBlock(handle, patch);
  EXPECT_EQ(dos::DosFailed(), 0);
  dos::CloseFile(handle);
  EXPECT_EQ(dos::DosFailed(), 0);
  EXPECT_EQ(ReadC("PATCH.TXT"), "abXYef");

  std::string buffer = "zz";
  dos::ReadBlock(handle, buffer);  // closed: refused
  EXPECT_EQ(dos::GetDosError(), 52);
}

TEST_F(HandleServices, ReservedHandles) {
  // The refusal must also leave the caller's variable as it was.
  for (int reserved : {0, 1, 3, 4}) {
    int handle = reserved;
    dos::CloseFile(handle);
    EXPECT_EQ(dos::GetDosError(), 52) << reserved;
    EXPECT_EQ(handle, reserved);
  }

  int zero = 0;
  std::int64_t position = 0;
  dos::SeekFile(zero, position);
  EXPECT_EQ(dos::GetDosError(), 52);
  int none = -1;
  dos::CloseFile(none);  // not a standard device: the system refuses it
  EXPECT_EQ(dos::GetDosError(), 52);
}

TEST_F(HandleServices, FileLengthKeepsThePosition) {
  // The B sits at offset 100 of 300 bytes. If measuring the length moved the position, the
  // one-byte read below would not return it.
  WriteC("LONG.BIN", std::string(100, 'a') + "B" + std::string(199, 'c'));
  int handle = Open("C:\\LONG.BIN");
  ASSERT_GE(handle, 5);
  std::int64_t position = 100;
  dos::SeekFile(handle, position);
  EXPECT_EQ(dos::FileLength(handle), 300);
  EXPECT_EQ(dos::DosFailed(), 0);
  std::string next = "?";
  dos::ReadBlock(handle, next);
  EXPECT_EQ(next, "B");
  dos::CloseFile(handle);

  int closed = handle;
  // Failure is -1 because 0 is the length of an empty file.
  EXPECT_EQ(dos::FileLength(closed), -1);
  EXPECT_EQ(dos::GetDosError(), 52);
}

}  // namespace
