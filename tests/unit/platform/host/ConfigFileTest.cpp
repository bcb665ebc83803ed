// The config file as the program takes it at start: anything but a regular file of sane
// size is refused with one line and status 2, without waiting on it (a FIFO) or reading
// without end (a device); a program line is checked as a --program value is.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/TestSupport.h"

namespace {

constexpr int kRefused = 2;
constexpr int kTimedOut = 124;

struct RefusedCase {
  const char* what;
  std::string config;  // the --config value
  const char* message;  // part of the line on standard error
};

class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.MakeDir("c");
    scratch.MakeDir("folder");
    ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
    scratch.Write("big.conf", "# " + std::string(2 << 20, 'x') + "\n");
    scratch.Write("quote.conf", "program POVILARN='less\n");
    scratch.Write("path.conf", "program ../X=less\n");
    scratch.Write("blank.conf", "program MY PROG=less\n");
    scratch.Write("good.conf", "drive C=" + (scratch / "c") + "\nprogram POVILARN=less -R\n");
  }
  // The program run with the config file, bounded to 10 s.
  testsupport::RunResult Start(const std::string& config) {
    scratch.Write("end.txt", "key Esc\nkey Esc\n");
    return testsupport::Run({"/usr/bin/timeout", "10", DOSUTIL_BINARY, "--config", config, "--keys"},
                            {"DOSUTIL_HEADLESS=" + (scratch / "end.txt"), "DOSUTIL_DRIVES="});
  }
  testsupport::ScratchDir scratch;
};

TEST_F(ConfigFile, AnythingButASaneRegularFileIsRefusedWithOneLine) {
  const RefusedCase cases[] = {
      {"a FIFO", scratch / "fifo", "is not a regular file"},
      {"a directory", scratch / "folder", "is not a regular file"},
      {"a device without end", "/dev/zero", "is not a regular file"},
      {"a file of 2 MiB", scratch / "big.conf", "is larger than 1024 KiB"},
      {"a program line with an open quote", scratch / "quote.conf", "quote.conf:1: program POVILARN: the command has an open quote"},
      {"a program name with a path", scratch / "path.conf", "path.conf:1: program '../X' is not a program name"},
      {"a program name with a blank", scratch / "blank.conf", "blank.conf:1: program 'MY PROG' is not a program name"},
  };
  for (const RefusedCase& c : cases) {
    const auto result = Start(c.config);
    ASSERT_NE(result.status, kTimedOut) << c.what << ": the program waited on the file";
    EXPECT_EQ(result.status, kRefused) << c.what;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << ": " << result.err;
    EXPECT_EQ(result.err.rfind("dosutil: ", 0), 0u) << c.what << ": " << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << c.what << ": not one line: " << result.err;
  }
}

TEST_F(ConfigFile, ARegularFileWithGoodLinesIsTaken) {
  const auto result = Start(scratch / "good.conf");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
}

}  // namespace
