/*
 * Checks how one directory path becomes one drawn line of the tree, and how the drive is cut from
 * a path. Both functions work on the string alone, so the tests need no fixture, drive or screen.
 * Expected lines are put together from the same few pieces: five blanks, a branch or trunk, more
 * blanks, a corner and the name.
 */
#include <gtest/gtest.h>

#include <string>

#include "tree/TreeLine.h"

namespace {

// Single code page 437 bytes, so the size of a line equals its width in columns.
const std::string kTee = "\xC3\xC4", kTrunk = "\xB3", kCorner = "\xC0\xC4";
const std::string kFive(5, ' ');

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The blanks after the trunk are the lengths of the parent names plus one for each level past the
// second. For \DOS\UTIL\TEMP that is 3 + 4 + 1 = 8. From the tenth level on the indent stays at
// that of the ninth.
TEST(DrawTreeLine, IndentsEachLevelUpToTheNinthAndJoinsDeeperNames) {
  const struct {
    const char* what;
    std::string path;
    std::string line;
  } cases[] = {
      {"one level: the name from column 8", "\\DOS", kFive + kTee + "DOS"},
      {"two levels: the corner under the parent's last letter", "\\DOS\\UTIL", kFive + kTrunk + Blanks(3) + kCorner + "UTIL"},
      {"the worked example", "\\DOS\\UTIL\\TEMP", kFive + kTrunk + Blanks(8) + kCorner + "TEMP"},
      {"names of other lengths", "\\A\\BCDEFGHI\\JK", kFive + kTrunk + Blanks(1 + 1 + 8) + kCorner + "JK"},
      {"nine levels: the last one still drawn", "\\A\\B\\C\\D\\E\\F\\G\\H\\I", kFive + kTrunk + Blanks(15) + kCorner + "I"},
      {"ten levels: the ninth and tenth names stay joined", "\\A\\B\\C\\D\\E\\F\\G\\H\\I\\J",
       kFive + kTrunk + Blanks(15) + kCorner + "I\\J"},
      {"eleven levels", "\\A\\B\\C\\D\\E\\F\\G\\H\\I\\J\\K", kFive + kTrunk + Blanks(15) + kCorner + "I\\J\\K"},
      {"a line without a backslash loses its first character", "DOS", kFive + kTee + "OS"},
      {"an empty path", "", kFive + kTee},
      {"an extension", "\\GAMES.OLD", kFive + kTee + "GAMES.OLD"},
  };
  for (const auto& c : cases) EXPECT_EQ(tree::DrawTreeLine(c.path), c.line) << c.what;
}

TEST(DrawTreeLine, LineLengths) {
  EXPECT_EQ(tree::kRootLine, "ROOT\xC4\xBF");
  // Five blanks and the two branch characters come before the eight letters.
  EXPECT_EQ(tree::DrawTreeLine("\\WORDPROC").size(), 7u + 8u);
  // Every drawn line has its trunk in column 6, under the root line's corner.
  for (const char* path : {"\\X", "\\X\\Y", "\\LONGNAME\\A\\B"}) {
    const std::string line = tree::DrawTreeLine(path);
    EXPECT_TRUE(line[5] == '\xC3' || line[5] == '\xB3') << path;
    EXPECT_EQ(line.substr(0, 5), kFive) << path;
  }
}

TEST(StripDrive, FromTheFirstBackslash) {
  EXPECT_EQ(tree::StripDrive("C:\\DOS\\UTIL"), "\\DOS\\UTIL");
  EXPECT_EQ(tree::StripDrive("A:\\X"), "\\X");
  EXPECT_EQ(tree::StripDrive("junk:\\X"), "\\X");
  // Without a backslash the text comes back whole, unlike in DrawTreeLine, which drops the first
  // character.
  EXPECT_EQ(tree::StripDrive("NOSLASH"), "NOSLASH");
  EXPECT_EQ(tree::StripDrive(""), "");
}

}  // namespace
