// Text files by channel over the drives: what is written and read, end of file, and every
// failure raising its number with nothing more done.

#include <sys/stat.h>
#include <algorithm>
#include <unistd.h>

#include "support/ScratchDrives.h"

namespace {

using testsupport::RunTimeDrives;
using rt::FileMode;
using Numbers = std::vector<int>;

// Adds nothing to its base; TEST_F takes the suite's name from a class.
class TextFiles : public RunTimeDrives {};

// Append is tried on an existing file and on a missing one, which it must create. "C:OUT.TXT",
// without the backslash, has to reach the same file as "C:\OUT.TXT".
TEST_F(TextFiles, WritesLinesEndedByCrLfAndAppends) {
  ASSERT_TRUE(rt::OpenText(1, "C:\\OUT.TXT", FileMode::kOutput));
  EXPECT_TRUE(rt::WriteLine(1, "first"));
  EXPECT_TRUE(rt::WriteLine(1, ""));
  rt::CloseText(1);
  ASSERT_TRUE(rt::OpenText(2, "C:OUT.TXT", FileMode::kAppend));
  EXPECT_TRUE(rt::WriteLine(2, "\"C:\",x"));
  rt::CloseText(2);
  ASSERT_TRUE(rt::OpenText(3, "C:\\NEW.TXT", FileMode::kAppend));
  EXPECT_TRUE(rt::WriteLine(3, "made"));
  rt::CloseAllText();
  EXPECT_EQ(ReadC("OUT.TXT"), "first\r\n\r\n\"C:\",x\r\n");
  EXPECT_EQ(ReadC("NEW.TXT"), "made\r\n");
  // Opening for output empties the file even when nothing is written before the close.
  ASSERT_TRUE(rt::OpenText(1, "C:\\OUT.TXT", FileMode::kOutput));
  rt::CloseText(1);
  EXPECT_EQ(ReadC("OUT.TXT"), "");
  EXPECT_EQ(TakeRaised(), Numbers{});
}

TEST_F(TextFiles, ReadsLinesToTheEndAndThenRaisesInputPastEnd) {
  // Three kinds of ending: CR LF, LF alone, and none. "three" must still be returned, and AtEnd
  // may turn true only after it.
  WriteC("LINES.TXT", "one\r\ntwo\nthree");
  ASSERT_TRUE(rt::OpenText(1, "C:\\LINES.TXT", FileMode::kInput));
  std::vector<std::string> lines;
  std::string line;
  while (!rt::AtEnd(1)) {
    ASSERT_TRUE(rt::ReadLine(1, line));
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
  line = "kept";
  // Each read past the end raises its own error, so two reads leave two entries in the list.
  EXPECT_FALSE(rt::ReadLine(1, line));
  EXPECT_FALSE(rt::ReadItem(1, line));
  EXPECT_EQ(line, "kept");
  EXPECT_EQ(TakeRaised(), (Numbers{rt::kRtInputPastEnd, rt::kRtInputPastEnd}));
  EXPECT_EQ(rt::LastErrorNumber(), rt::kRtInputPastEnd);
}

TEST_F(TextFiles, ConfigurationFormsReadAlikeThroughAChannel) {
  WriteC("QUOTED.IFO", "\"C:\",\"ZOLT\",\"B&W\",\"1\"\r\n");
  // The Ctrl-Z comes straight after the last line end. AtEnd must already be true there after four
  // items, without a fifth read.
  WriteC("LINES.IFO", "C:\r\nZOLT\r\nB&W\r\n1\r\n\x1A");
  for (const char* name : {"C:\\QUOTED.IFO", "C:\\LINES.IFO"}) {
    ASSERT_TRUE(rt::OpenText(1, name, FileMode::kInput)) << name;
    std::vector<std::string> items(4);
    for (auto& item : items) EXPECT_TRUE(rt::ReadItem(1, item)) << name;
    EXPECT_EQ(items, (std::vector<std::string>{"C:", "ZOLT", "B&W", "1"})) << name;
    EXPECT_TRUE(rt::AtEnd(1)) << name;  // a Ctrl-Z ends the data
    rt::CloseText(1);
  }
  EXPECT_EQ(TakeRaised(), Numbers{});
}

// Binary bytes are read through; a line longer than the longest string raises 15 and is
// passed over, the next line reads as usual.
TEST_F(TextFiles, BinaryIsReadThroughAndOverlongLinesRefused) {
  std::string binary;
  // 7919 is odd, so each 256 steps run through all 256 byte values in a mixed order that is the
  // same on every run.
  for (int i = 0; i < 20000; ++i) binary += static_cast<char>((i * 7919) % 256);
  // A Ctrl-Z ends the data, so one left in would stop the reading before the rest of the bytes.
  binary.erase(std::remove(binary.begin(), binary.end(), '\x1A'), binary.end());
  WriteC("DATA.BIN", binary);
  WriteC("LONG.TXT", std::string(100000, 'y') + "\r\nend\r\n");

  ASSERT_TRUE(rt::OpenText(1, "C:\\DATA.BIN", FileMode::kInput));
  std::string item;
  std::size_t items = 0;
  while (!rt::AtEnd(1) && rt::ReadItem(1, item)) ++items;
  EXPECT_GT(items, 0u);
  // The loop also stops at a failed read; being at the end here shows that it did not.
  EXPECT_TRUE(rt::AtEnd(1));

  ASSERT_TRUE(rt::OpenText(2, "C:\\LONG.TXT", FileMode::kInput));
  std::string line;
  // Shows that the binary file raised nothing, and leaves the list empty for the overlong line.
  EXPECT_EQ(TakeRaised(), Numbers{});
  EXPECT_FALSE(rt::ReadLine(2, line));
  EXPECT_EQ(TakeRaised(), Numbers{rt::kRtStringTooLong});
  // Getting "end" proves that the refused line was passed over up to its CR LF and not merely cut
  // at the limit.
  ASSERT_TRUE(rt::ReadLine(2, line));
  EXPECT_EQ(line, "end");
  EXPECT_EQ(TakeRaised(), Numbers{});
}

TEST_F(TextFiles, AFailedOpenRaisesItsNumberAndLeavesTheChannelClosed) {
  WriteC("EXISTS.TXT", "x\r\n");
  WriteC("LOCKED.TXT", "x\r\n");
  chmod(C("LOCKED.TXT").c_str(), 0444);
  // `number` is the one error the open must raise; a second one, or none, fails the case.
  struct Case {
    const char* what;
    int channel;
    const char* path;
    FileMode mode;
    int number;
  } cases[] = {
      {"missing file", 1, "C:\\NOSUCH.TXT", FileMode::kInput, rt::kRtFileNotFound},
      {"missing path", 1, "C:\\NODIR\\X.TXT", FileMode::kInput, rt::kRtPathNotFound},
      {"missing path for writing", 1, "C:\\NODIR\\X.TXT", FileMode::kOutput, rt::kRtPathNotFound},
      {"empty name", 1, "", FileMode::kInput, rt::kRtBadFileName},
      {"wildcards", 1, "C:\\*.TXT", FileMode::kOutput, rt::kRtBadFileName},
      {"channel 0", 0, "C:\\EXISTS.TXT", FileMode::kInput, rt::kRtBadFileNameOrNumber},
      {"channel 256", 256, "C:\\EXISTS.TXT", FileMode::kInput, rt::kRtBadFileNameOrNumber},
      {"read-only file", 1, "C:\\LOCKED.TXT", FileMode::kOutput, rt::kRtPathFileAccessError},
      {"a directory", 1, "C:\\", FileMode::kInput, rt::kRtPathFileAccessError},
      {"write-protected disk", 1, "D:\\NEW.TXT", FileMode::kOutput, rt::kRtPermissionDenied},
      {"no diskette", 1, "A:\\X.TXT", FileMode::kInput, rt::kRtDiskNotReady},
      {"no diskette for writing", 1, "A:\\X.TXT", FileMode::kOutput, rt::kRtDiskNotReady},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(rt::OpenText(c.channel, c.path, c.mode)) << c.what;
    EXPECT_EQ(TakeRaised(), Numbers{c.number}) << c.what;
    std::string line = "kept";
    // Reading channel 1 must raise the bad number error, which shows that no half-open channel
    // stays behind. It holds for the rows with channels 0 and 256 too, since those never touch
    // channel 1.
    EXPECT_FALSE(rt::ReadLine(1, line)) << c.what;  // channel 1 was not opened
    EXPECT_EQ(line, "kept");
    EXPECT_EQ(TakeRaised(), Numbers{rt::kRtBadFileNameOrNumber}) << c.what;
  }
  // A refused open for output must leave no trace: no folder or file made, and the read-only file
  // not emptied.
  EXPECT_FALSE(access(C("NODIR").c_str(), F_OK) == 0);
  EXPECT_FALSE(access((scratch / "D/NEW.TXT").c_str(), F_OK) == 0);
  EXPECT_EQ(ReadC("LOCKED.TXT"), "x\r\n");
}

TEST_F(TextFiles, ChannelMisuseRaisesItsNumber) {
  WriteC("IN.TXT", "x\r\n");
  ASSERT_TRUE(rt::OpenText(1, "C:\\IN.TXT", FileMode::kInput));
  // Four misuses in a row, checked below in this order: opening a channel in use (55), writing to
  // one open for input (54), writing to a closed one, and asking a closed one for its end.
  EXPECT_FALSE(rt::OpenText(1, "C:\\OTHER.TXT", FileMode::kOutput));
  EXPECT_FALSE(rt::WriteLine(1, "no"));
  EXPECT_FALSE(rt::WriteLine(2, "no"));
  // True for a closed channel, besides raising the error, so a loop that reads until AtEnd stops.
  EXPECT_TRUE(rt::AtEnd(3));
  EXPECT_EQ(TakeRaised(), (Numbers{55, 54, rt::kRtBadFileNameOrNumber, rt::kRtBadFileNameOrNumber}));
  std::string line;
  EXPECT_TRUE(rt::ReadLine(1, line));  // the first open is untouched
  EXPECT_EQ(line, "x");
  EXPECT_FALSE(access(C("OTHER.TXT").c_str(), F_OK) == 0);
  rt::CloseText(7);  // closing a closed channel is nothing
  EXPECT_EQ(TakeRaised(), Numbers{});
}

TEST_F(TextFiles, AFullDiskRaisesDiskFull) {
  ASSERT_TRUE(rt::OpenText(1, "F:\\BIG.TXT", FileMode::kOutput));
  const std::string chunk(40000, 'z');
  bool full = false;
  // Each line takes 40,002 bytes with its CR LF, so ten would need 400,020. The loop is bounded so
  // that a disk that never fills fails the test instead of hanging it, and it stops at the first
  // refusal so that just one error is raised.
  for (int i = 0; i < 10 && !full; ++i) full = !rt::WriteLine(1, chunk);
  EXPECT_TRUE(full);
  EXPECT_EQ(TakeRaised(), Numbers{rt::kRtDiskFull});
}

}  // namespace
