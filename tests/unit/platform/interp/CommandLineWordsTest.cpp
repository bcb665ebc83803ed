// Taking command lines apart without a shell: the DOS command name and tail, the tail's
// words, and the words of a host command from the program table.

#include <gtest/gtest.h>

#include "platform/interp/CommandLineWords.h"

namespace {

using platform::SplitCommand;
using platform::SplitHostCommand;
using platform::SplitTail;
using Words = std::vector<std::string>;

// Feeds literal command lines to the three splitters and compares whole results, so a lost, extra
// or joined word fails. SplitCommand cuts a typed line into a name and a tail, SplitTail cuts such
// a tail into words, and SplitHostCommand cuts a host command by quoting rules of its own and
// returns no value for one it refuses. The tests share no state, and a mismatch prints the input
// that caused it.
TEST(CommandLineWords, SplitsTheCommandNameWhereDosEndsIt) {
  struct Case {
    const char* line;
    const char* name;
    // The tail keeps the character that ended the name: "FORMAT/?" gives "FORMAT" and "/?". Blanks
    // around the whole line are dropped, but the one after the name stays.
    const char* tail;
  } cases[] = {
      {"FORMAT A:/4", "FORMAT", " A:/4"},
      {"  BRISANOT C:CDIRTREE.001  ", "BRISANOT", " C:CDIRTREE.001"},
      {"FORMAT/?", "FORMAT", "/?"},
      {"CD\\DOS\\UTIL", "CD\\DOS\\UTIL", ""},
      {"CD..", "CD..", ""},
      {"C:\\TOOLS\\RUN.EXE x", "C:\\TOOLS\\RUN.EXE", " x"},
      {"PROG;rm -rf x", "PROG", ";rm -rf x"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const auto split = SplitCommand(c.line);
    EXPECT_EQ(split.name, c.name) << c.line;
    EXPECT_EQ(split.tail, c.tail) << c.line;
  }
}

TEST(CommandLineWords, SplitsTheTailAtBlanksKeepingQuotedParts) {
  struct Case {
    const char* tail;
    // A quoted empty part still counts as one empty word, while a tail of blanks gives no words.
    // Single quotes are ordinary characters here, unlike in a host command.
    Words words;
  } cases[] = {
      {" A:/4", {"A:/4"}},
      {"  C:\\DOCS\\A.TXT \t B:  ", {"C:\\DOCS\\A.TXT", "B:"}},
      {" \"my file.txt\" x", {"my file.txt", "x"}},
      {" a;b $(x) `y` 'z'", {"a;b", "$(x)", "`y`", "'z'"}},
      {" \"\"", {""}},
      {"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitTail(c.tail), c.words) << c.tail;
}

TEST(CommandLineWords, SplitsAHostCommandBySimpleQuotingRules) {
  struct Case {
    const char* command;
    Words words;
  } cases[] = {
      {"less -R", {"less", "-R"}},
      {"  vim   -u NONE ", {"vim", "-u", "NONE"}},
      {"'/opt/my tools/view' -x", {"/opt/my tools/view", "-x"}},
      {"\"/opt/my tools/ed\" \"a \\\"b\\\" \\\\ c\"", {"/opt/my tools/ed", "a \"b\" \\ c"}},
      {"my\\ editor;x", {"my editor;x"}},
      {"a''b", {"ab"}},
  };
  for (const Case& c : cases) {
    const auto words = SplitHostCommand(c.command);
    ASSERT_TRUE(words.has_value()) << c.command;
    EXPECT_EQ(*words, c.words) << c.command;
  }
}

TEST(CommandLineWords, RefusesAHostCommandWithAnOpenQuoteOrNoWord) {
  for (const char* command : {"'less", "less \"-R", "", "   "}) {
    EXPECT_FALSE(SplitHostCommand(command).has_value()) << command;
  }
}

}  // namespace
