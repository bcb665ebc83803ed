// The --program option: entries in the order given, and a clear error for a bad one.

#include <gtest/gtest.h>

#include "platform/host/HostOptions.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Hands argument lists to ParseHostOptions in the shape main receives them, then checks the
// returned error text and the entries left in options. An empty text means success. The program
// name goes in front of a copy of the list, so callers pass only the options themselves.
std::string Parse(std::vector<const char*> args, platform::HostOptions& options) {
  args.insert(args.begin(), "dosutil");
  return platform::ParseHostOptions(static_cast<int>(args.size()), args.data(), options);
}

TEST(ProgramOption, TakesEntriesInBothFormsInOrder) {
  platform::HostOptions options;
  EXPECT_EQ(Parse({"--program", "POVILARN=less -R", "--program=kaldumer='/opt/my ed' -n",
                   "--program", "FORMAT=a=b"},
                  options),
            "");
  // The first "=" ends the name, so "FORMAT=a=b" stores the command "a=b". Case and quotes are
  // stored as typed.
  EXPECT_EQ(options.programs, (Pairs{{"POVILARN", "less -R"},
                                     {"kaldumer", "'/opt/my ed' -n"},
                                     {"FORMAT", "a=b"}}));
}

TEST(ProgramOption, RefusesBadEntries) {
  for (const char* bad : {"POVILARN", "=less", "POVILARN=", "POV ILARN=less", "A/B=less",
                          "POVILARN='less", "POVILARN=   "}) {
    // Fresh options for each entry, so that one wrongly stored cannot be blamed on the next.
    platform::HostOptions options;
    EXPECT_NE(Parse({"--program", bad}, options), "") << bad;
    EXPECT_TRUE(options.programs.empty()) << bad;
  }
  platform::HostOptions options;
  EXPECT_NE(Parse({"--program"}, options), "");
  EXPECT_NE(Parse({"--interpreter-check"}, options), "");
}

}  // namespace
