// Pure rules of the services: finding the last match, the name-to-block form of a rename,
// and how codes beyond the tables are mapped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/ServiceErrorMaps.h"
#include "dos/FindLast.h"
#include "dos/RenameFcb.h"

namespace {

TEST(FindLast, Cases) {
  struct Case {
    int start;
    std::string text, pattern;
    int expected;
  };
  const std::vector<Case> cases = {
      {-1, "C:\\DOS\\UTIL", "\\", 7},
      {-1, "C:DOS", "\\", 0},
      {-1, "C:\\DOS\\UTIL", "d?s", 4},  // any character for "?", letters in either case
      {-1, "C:\\DOS\\UTIL", "DOS", 4},
      {-1, "C:\\DOS\\DOS", "dos", 8},   // the last of two
      {7, "C:\\DOS\\DOS", "dos", 4},    // must begin at or before 7
      {4, "C:\\DOS\\DOS", "dos", 4},
      {3, "C:\\DOS\\DOS", "dos", 0},
      {9, "C:\\DOS\\DOS", "dos", 8},    // start + P - 1 past the end: the whole text counts
      {-1, "\\", "\\", 1},
      {-1, "AB", "ABC", 0},             // longer than the text
      {-1, "", "\\", 0},
      {-1, "ABC", "", 0},
      {-1, "A[B", "a{b", 0},            // only letters compare without case
      {-1, "x??y", "??", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::FindLast(c.start, c.text, c.pattern), c.expected)
        << "start " << c.start << " text " << c.text << " pattern " << c.pattern;
  }
}

std::string Field(const std::string& name) {
  std::uint8_t field[dos::kFcbNameSize + 1];
  field[dos::kFcbNameSize] = 0xAA;  // a guard byte after the field
  dos::NameToBlock(name, field);
  EXPECT_EQ(field[dos::kFcbNameSize], 0xAA) << "wrote past the field for " << name;
  return std::string(reinterpret_cast<const char*>(field), dos::kFcbNameSize);
}

TEST(RenameFcb, NameToBlockForm) {
  struct Case {
    std::string name, field, back;
  };
  const std::vector<Case> cases = {
      {"NEW", "NEW        ", "NEW"},
      {"NEW.DIR", "NEW     DIR", "NEW.DIR"},
      {"new.dir", "new     dir", "new.dir"},  // no case change
      {"ABCDEFGHIJ", "ABCDEFGHIJ ", "ABCDEFGH.IJ"},  // runs on into the extension
      {"ABCDEFGHIJK.X", "ABCDEFGHXJK", "ABCDEFGH.XJK"},  // and is overwritten by it
      {"A.BCDEFGHIJK", "A       BCD", "A.BCD"},  // nothing beyond the field
      {".", "           ", ""},
      {"", "           ", ""},
  };
  for (const Case& c : cases) {
    const std::string field = Field(c.name);
    EXPECT_EQ(field, c.field) << c.name;
    EXPECT_EQ(dos::BlockToName(reinterpret_cast<const std::uint8_t*>(field.data())), c.back) << c.name;
  }
}

TEST(RenameFcb, ExtendedBlockLayout) {
  const dos::RenameFcb block = dos::NewRenameFcb();
  EXPECT_EQ(block.size(), 44u);
  EXPECT_EQ(block[0], 0xFF);
  EXPECT_EQ(block[6], 0x16);
  for (std::size_t i = 1; i < block.size(); ++i) {
    if (i != 6) {
      EXPECT_EQ(block[i], 0) << i;
    }
  }
}

TEST(ErrorMaps, CodesBeyondTheTables) {
  EXPECT_EQ(dos::DosErrorFor(33), 127);
  EXPECT_EQ(dos::DosErrorFor(80), 127);  // "file exists" and other late codes
  EXPECT_EQ(dos::DosErrorFor(-1), 127);
  EXPECT_EQ(dos::CriticalErrorFor(13), 127);
  EXPECT_EQ(dos::CriticalErrorFor(200), 127);
  EXPECT_EQ(dos::CriticalErrorFor(0x1A02), 71);  // only the low byte counts
  EXPECT_EQ(dos::CriticalErrorFor(0x0100), 70);
}

}  // namespace
