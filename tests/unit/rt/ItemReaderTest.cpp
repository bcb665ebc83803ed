// The line and item readers over bytes in memory: the item rules, line ends, and input that
// must neither crash nor hang (binary bytes, a very long line, a failing device).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rt/ItemReader.h"
#include "rt/LineReader.h"

namespace {

// Bytes in memory; optionally fails once `failAt` bytes have been taken.
class MemorySource final : public rt::CharSource {
 public:
  // With the default `failAt`, npos, no position ever reaches the failure point, so the source
  // only runs out.
  explicit MemorySource(std::string bytes, std::size_t failAt = std::string::npos)
      : bytes_(std::move(bytes)), failAt_(failAt) {}
  int Peek() override {
    // Tested before the end of the bytes, so a failure point at or before the end wins: with
    // `failAt` 0 the very first Peek fails, whatever the bytes are.
    if (pos_ >= failAt_) return kFailed;
    if (pos_ >= bytes_.size()) return kEnd;
    // The cast keeps bytes from 0x80 up at 128 to 255. Where char is signed they would otherwise
    // come out negative and could be mistaken for a status.
    return static_cast<unsigned char>(bytes_[pos_]);
  }
  void Take() override { ++pos_; }

 private:
  std::string bytes_;
  std::size_t failAt_;
  std::size_t pos_ = 0;
};

// Reading stops at the first status other than kOk, so a refused item would cut the list short
// just as the end does. Tests that must tell the two apart use EveryRead.
std::vector<std::string> AllItems(const std::string& bytes) {
  MemorySource in(bytes);
  std::vector<std::string> items;
  std::string item;
  while (rt::ReadItemFrom(in, item) == rt::ReadStatus::kOk) items.push_back(item);
  return items;
}

// The same loop for whole lines, with the same stop at any status but kOk.
std::vector<std::string> AllLines(const std::string& bytes) {
  MemorySource in(bytes);
  std::vector<std::string> lines;
  std::string line;
  while (rt::ReadLineFrom(in, line) == rt::ReadStatus::kOk) lines.push_back(line);
  return lines;
}

using Items = std::vector<std::string>;

struct ItemCase {
  const char* what;
  std::string bytes;
  Items items;
};

// A separator ends the item before it and is used up with it. In "a,\r\nb\r\n" the comma ends "a",
// the CR LF then ends an empty item, and the last CR LF ends "b" without starting a fourth.
TEST(ItemReader, ReadsItemsByTheListRules) {
  const ItemCase cases[] = {
      {"one per line, CR LF", "C:\r\nZOLT\r\nB&W\r\n5\r\n", {"C:", "ZOLT", "B&W", "5"}},
      {"one per line, LF only", "C:\nZOLT\nB&W\n5\n", {"C:", "ZOLT", "B&W", "5"}},
      {"comma separated", "C:,ZOLT,B&W,5\r\n", {"C:", "ZOLT", "B&W", "5"}},
      {"quoted and comma separated", "\"C:\",\"ZOLT\",\"B&W\",\"5\"\r\n", {"C:", "ZOLT", "B&W", "5"}},
      {"quoted, one per line", "\"C:\"\r\n\"ZOLT\"\r\n", {"C:", "ZOLT"}},
      {"leading blanks skipped, trailing blanks kept", "   C:  ,\t ZOLT \r\n", {"C:  ", "ZOLT "}},
      {"a blank before the line end", "B&W \r\nB&W\t\n", {"B&W ", "B&W\t"}},
      {"a quoted item keeps commas and blanks", "\" a, b \",c\r\n", {" a, b ", "c"}},
      {"text after the closing quote is passed over", "\"ab\"cd ,e\r\n", {"ab", "e"}},
      {"empty items between commas", "a,,b\r\n", {"a", "", "b"}},
      {"an empty quoted item", "\"\",x\r\n", {"", "x"}},
      {"an empty line is an empty item", "C:\r\n\r\nB&W\r\n", {"C:", "", "B&W"}},
      {"a comma before the line end leaves an empty item", "a,\r\nb\r\n", {"a", "", "b"}},
      {"a missing closing quote ends at the line end", "\"abc,def\r\nnext\r\n", {"abc,def", "next"}},
      {"a lone CR ends a line", "a\rb\r", {"a", "b"}},
      {"no line end after the last item", "a,b", {"a", "b"}},
      {"nothing at all", "", {}},
  };
  for (const ItemCase& c : cases) EXPECT_EQ(AllItems(c.bytes), c.items) << c.what;
}

// The quoted form has no line end after "X" and the other one has, yet both must give the same
// four items.
TEST(ItemReader, QuotedAndUnquotedConfigurationsReadAlike) {
  EXPECT_EQ(AllItems("\"C:\",\"ZOLT\\V5\",\"B&W\",\"X\""), AllItems("C:\nZOLT\\V5\nB&W\nX\n"));
}

// The CR LF is taken together with "a", so the second read finds the end and not one more empty
// item.
TEST(ItemReader, PastEndLeavesTheItemAlone) {
  MemorySource in("a\r\n");
  std::string item;
  ASSERT_EQ(rt::ReadItemFrom(in, item), rt::ReadStatus::kOk);
  item = "kept";
  EXPECT_EQ(rt::ReadItemFrom(in, item), rt::ReadStatus::kPastEnd);
  EXPECT_EQ(item, "kept");
}

TEST(ItemReader, AFailingDeviceFailsTheReadAndKeepsTheItem) {
  // Three bytes, "abc", can be taken before Peek fails in the middle of the item. That partial
  // text must not reach the caller's string.
  MemorySource in("abcdef,g", 3);
  std::string item = "kept";
  EXPECT_EQ(rt::ReadItemFrom(in, item), rt::ReadStatus::kFailed);
  EXPECT_EQ(item, "kept");
  std::string line = "kept";
  // Here the failure comes before the first byte, so the line reader has nothing at all to return.
  MemorySource lines("abc\r\n", 0);
  EXPECT_EQ(rt::ReadLineFrom(lines, line), rt::ReadStatus::kFailed);
  EXPECT_EQ(line, "kept");
}

TEST(ItemReader, BinaryBytesAreReadThroughAndEnd) {
  std::string bytes;
  // 64 rounds of all 256 byte values make 16,384 bytes, with NUL, quotes, commas, CR and LF among
  // them.
  for (int round = 0; round < 64; ++round) {
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  }
  const Items items = AllItems(bytes);
  std::size_t kept = 0;
  for (const auto& item : items) kept += item.size();
  EXPECT_GT(items.size(), 64u);
  // Separators are dropped from the items, so fewer bytes come back than went in.
  EXPECT_LT(kept, bytes.size());
  std::size_t inLines = 0;
  for (const auto& line : AllLines(bytes)) inLines += line.size();
  // LF (10) and CR (13) are not neighbours in a round, so each ends a line of its own: 16,384 -
  // 128 = 16,256 bytes must come back.
  EXPECT_EQ(inLines, bytes.size() - 64 * 2);  // only each round's LF and CR are line ends
}

// Every status in order until the end, with the items read.
std::vector<std::pair<rt::ReadStatus, std::string>> EveryRead(const std::string& bytes, bool lines) {
  MemorySource in(bytes);
  std::vector<std::pair<rt::ReadStatus, std::string>> reads;
  // Only kPastEnd leaves the loop. The source is built without a failure point, so the reads
  // cannot fail for ever.
  for (;;) {
    // Set afresh for each read, so that a refused one shows its string untouched.
    std::string text = "(unchanged)";
    const rt::ReadStatus status = lines ? rt::ReadLineFrom(in, text) : rt::ReadItemFrom(in, text);
    if (status == rt::ReadStatus::kPastEnd) return reads;
    reads.emplace_back(status, text);
  }
}

// 32,767 characters is the longest item and line; one more is refused (the item or line is
// left alone) and passed over, quoted commas and all, and what follows reads as usual.
TEST(ItemReader, TheLongestStringIsTheLongestItemAndLine) {
  using rt::ReadStatus;
  const std::string longest(rt::kLongestString, 'x');
  const std::string tooLong = longest + "y";
  // The bytes hold no comma or quote, so the item and line readers must give the same three
  // results.
  for (const bool lines : {false, true}) {
    const auto reads = EveryRead(longest + "\r\n" + tooLong + "\r\nnext\r\n", lines);
    ASSERT_EQ(reads.size(), 3u) << lines;
    EXPECT_EQ(reads[0], std::make_pair(ReadStatus::kOk, longest));
    EXPECT_EQ(reads[1], std::make_pair(ReadStatus::kTooLong, std::string("(unchanged)")));
    EXPECT_EQ(reads[2], std::make_pair(ReadStatus::kOk, std::string("next")));
  }
  // The opening quote makes ",a,b" part of the refused item. Passing over it must run to the
  // closing quote and the comma behind it, which leaves two reads; splitting at each comma would
  // give four.
  const auto quoted = EveryRead("\"" + tooLong + ",a,b\",after\r\n", false);
  ASSERT_EQ(quoted.size(), 2u);
  EXPECT_EQ(quoted[0].first, ReadStatus::kTooLong);
  EXPECT_EQ(quoted[1], std::make_pair(ReadStatus::kOk, std::string("after")));
  // A hundred thousand characters without a line end: refused, without keeping them.
  const auto huge = EveryRead(std::string(100000, 'z'), false);
  // One refusal and then the end: the rest of the run must not come back as further items.
  ASSERT_EQ(huge.size(), 1u);
  EXPECT_EQ(huge[0].first, ReadStatus::kTooLong);
}

struct LineCase {
  const char* what;
  std::string bytes;
  Items lines;
};

// In "a\r\r\nb" the first CR stands alone and ends "a", while the second pairs with the LF to end
// an empty line. Taking CR LF as two ends would add an empty line after each line.
TEST(LineReader, ReadsLinesWhateverTheirEnds) {
  const LineCase cases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"LF", "one\ntwo\n", {"one", "two"}},
      {"last line without an end", "one\r\ntwo", {"one", "two"}},
      {"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"commas and quotes are kept", " \"a\", b \r\n", {" \"a\", b "}},
      {"CR CR LF is an empty line after the first", "a\r\r\nb", {"a", "", "b"}},
  };
  for (const LineCase& c : cases) EXPECT_EQ(AllLines(c.bytes), c.lines) << c.what;
}

}  // namespace
