// The module's command line and free text memory.

#include <gtest/gtest.h>

#include "platform/kernel/CommandTail.h"
#include "rt/Process.h"

namespace {

TEST(Process, CommandLineInCapitalsWithoutSurroundingBlanks) {
  const std::pair<const char*, const char*> cases[] = {
      {"zq", "ZQ"}, {"  Zq  ", "ZQ"}, {"a:\\docs  x", "A:\\DOCS  X"}, {"", ""}, {"   ", ""}, {"\x82t", "\x82T"}};
  for (const auto& [line, expected] : cases) {
    platform::kernel::SetModuleCommandLine(line);
    EXPECT_EQ(rt::CommandLine(), expected) << '"' << line << '"';
  }
  platform::kernel::SetModuleCommandLine("");
}

TEST(Process, FreeTextMemoryGivesTheCopyBufferItsFullSize) {
  // The copy buffer takes its full 15,360 bytes when more than 15,460 are free.
  EXPECT_GT(rt::FreeTextMemory(false), 15460);
  EXPECT_GT(rt::FreeTextMemory(true), 15460);
}

}  // namespace
