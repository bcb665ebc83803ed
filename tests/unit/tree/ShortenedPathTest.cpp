// Paths fitted to the tree dialogs' fields: whole when they fit, else shortened in the
// middle or to their tail at a backslash.

#include <gtest/gtest.h>

#include "tree/ShortenedPath.h"

namespace {

TEST(ShortenedPath, KeepsTheDriveTheFirstAndTheLastNamesThatFit) {
  struct Case {
    const char* path;
    std::size_t width;
    const char* middle;
    const char* tail;
  } cases[] = {
      {"C:\\DOS\\UTIL", 11, "C:\\DOS\\UTIL", "C:\\DOS\\UTIL"},  // fits exactly
      {"C:\\AAAA\\BBBB\\CCCC\\LAST", 20, "C:\\AAAA\\...\\LAST", "...\\BBBB\\CCCC\\LAST"},
      {"C:\\AAAA\\BBBB\\CCCC\\LAST\\", 20, "C:\\AAAA\\...\\LAST\\", "...\\BBBB\\CCCC\\LAST\\"},
      // The first name does not leave room for the last one: the drive alone stays.
      {"C:\\FIRSTONE\\BBBB\\LASTNAME", 20, "C:\\...\\BBBB\\LASTNAME", "...\\BBBB\\LASTNAME"},
      // The last name alone is too long: cut at its start.
      {"C:\\A\\ABCDEFGHIJKLMNOPQRSTUVWXYZ", 12, "...RSTUVWXYZ", "...RSTUVWXYZ"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tree::MiddleShortened(c.path, c.width), c.middle) << c.path;
    EXPECT_EQ(tree::PathTail(c.path, c.width), c.tail) << c.path;
    EXPECT_LE(tree::MiddleShortened(c.path, c.width).size(), c.width);
    EXPECT_LE(tree::PathTail(c.path, c.width).size(), c.width);
  }
}

}  // namespace
