#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "MatchList.h"

namespace {

struct Added {
  const char* directory;
  const char* name;
  const char* path;  // as it must come back
};

// Paths given back as they went in: the root, deep directories, directories of one name
// under different parents, a directory that comes back after another, names that fill the
// name field or do not fit it, and directories whose names begin alike.
TEST(FinderMatchList, EveryPathComesBackAsItWentIn) {
  const Added added[] = {
      {"C:\\", "ROOT.TXT", "C:\\ROOT.TXT"},
      {"C:\\", "SECOND.TXT", "C:\\SECOND.TXT"},
      {"C:\\X\\SAME", "ONE.TXT", "C:\\X\\SAME\\ONE.TXT"},
      {"C:\\Y\\SAME", "TWO.TXT", "C:\\Y\\SAME\\TWO.TXT"},
      {"C:\\X\\SAME\\", "THREE.TXT", "C:\\X\\SAME\\THREE.TXT"},
      {"C:\\1\\2\\3\\4\\5\\6\\7\\8\\9\\DEEPDIR.EXT", "FILENAME.EXT",
       "C:\\1\\2\\3\\4\\5\\6\\7\\8\\9\\DEEPDIR.EXT\\FILENAME.EXT"},
      {"C:\\DOC", "A", "C:\\DOC\\A"},
      {"C:\\DOCS", "B", "C:\\DOCS\\B"},
      {"C:\\DOC", "C", "C:\\DOC\\C"},
      {"C:\\DOCS", "LONGER NAME.TEXT", "C:\\DOCS\\LONGER NAME.TEXT"},
      {"C:\\DOCS", "", "C:\\DOCS\\"},
      {"C:\\DOCS", "ABCDEFGHIJKL", "C:\\DOCS\\ABCDEFGHIJKL"},
      {"C:\\DOCS", "ABCDEFGHIJKLM", "C:\\DOCS\\ABCDEFGHIJKLM"},
      {"A:\\", "ROOT.TXT", "A:\\ROOT.TXT"},
      {"A:", "B.TXT", "A:\\B.TXT"},
  };
  tormelik::MatchList list;
  for (std::size_t i = 0; i < std::size(added); ++i)
    list.Add(added[i].directory, added[i].name, static_cast<std::uint32_t>(i), static_cast<std::uint16_t>(i + 100),
             static_cast<std::uint16_t>(i + 200));
  ASSERT_EQ(list.size(), std::size(added));
  for (std::size_t i = 0; i < std::size(added); ++i) {
    const tormelik::Match match = list[i];
    EXPECT_EQ(match.path, added[i].path) << i;
    EXPECT_EQ(list.Path(i), added[i].path) << i;
    EXPECT_EQ(match.size, i);
    EXPECT_EQ(match.date, i + 100);
    EXPECT_EQ(match.time, i + 200);
  }
}

// Thousands of files over many directories, past the ends of the blocks the list keeps
// them in: each comes back whole and in place, the largest size, date and time included.
TEST(FinderMatchList, ManyFilesComeBackInTheOrderAdded) {
  constexpr std::uint32_t kFiles = 10000;
  tormelik::MatchList list;
  EXPECT_TRUE(list.empty());
  char directory[32], name[16];
  for (std::uint32_t i = 0; i < kFiles; ++i) {
    std::snprintf(directory, sizeof directory, "D:\\TOP%u\\DIR%u", i / 1000, i / 7);
    std::snprintf(name, sizeof name, "F%05u.TXT", i);
    list.Add(directory, name, 0xFFFFFFFFu - i, static_cast<std::uint16_t>(0xFFFF - i % 3),
             static_cast<std::uint16_t>(i));
  }
  ASSERT_EQ(list.size(), kFiles);
  EXPECT_FALSE(list.empty());
  for (std::uint32_t i = 0; i < kFiles; ++i) {
    char path[48];
    std::snprintf(path, sizeof path, "D:\\TOP%u\\DIR%u\\F%05u.TXT", i / 1000, i / 7, i);
    const tormelik::Match match = list[i];
    ASSERT_EQ(match.path, path) << i;
    ASSERT_EQ(match.size, 0xFFFFFFFFu - i) << i;
    ASSERT_EQ(match.date, 0xFFFF - i % 3) << i;
    ASSERT_EQ(match.time, static_cast<std::uint16_t>(i)) << i;
  }
}

}  // namespace
