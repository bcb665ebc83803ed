// Replaceable parameters of batch file lines.

#include <gtest/gtest.h>

#include "platform/interp/BatchFile.h"

namespace {

// %3 and %9 lie past the three arguments and become nothing, so "X %3%9" gives "X ". A doubled %
// gives one, while a % before A or at the line's end stays.
TEST(BatchFile, FillsInReplaceableParameters) {
  const std::vector<std::string> args = {"RUNME", "A:", "C:\\DOCS"};
  struct Case {
    const char* line;
    const char* expanded;
  } cases[] = {
      {"FORMAT %1", "FORMAT A:"},
      {"COPY %2\\*.* %1", "COPY C:\\DOCS\\*.* A:"},
      {"ECHO %0 done", "ECHO RUNME done"},
      {"ECHO 100%%", "ECHO 100%"},
      {"X %3%9", "X "},
      {"ECHO %", "ECHO %"},
      {"ECHO %A", "ECHO %A"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ExpandBatchParameters(c.line, args), c.expanded);
}

}  // namespace
