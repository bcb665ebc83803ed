// A write past the host's file-size limit (ulimit -f) with the program's signal set-up: the
// signal that would end the program is ignored, and the write is a short write, as a full
// disk is. Run in a child process, whose limit and signals the test may change.

#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "platform/terminal/TerminalSignals.h"
#include "support/ScratchDrives.h"

namespace drivetest {
namespace {

using namespace platform::kernel;

using FileSizeLimit = testsupport::KernelDrives;

constexpr rlim_t kLimit = 4096;

// Exits 0 when a write of more than the limit stopped at the limit without an error.
[[noreturn]] void WritePastLimit() {
  platform::terminal::IgnoreWriteSignals();
  const rlimit limit{kLimit, kLimit};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(3);
  int handle = 0;
  if (Create("C:\\BIG.DAT", 0, handle) != kOk) std::_Exit(4);
  const std::string data(3 * kLimit, 'x');
  std::size_t written = 0;
  if (Write(handle, data.data(), data.size(), written) != kOk) std::_Exit(5);
  if (written != kLimit) std::_Exit(6);
  // The next write finds the disk full at once.
  if (Write(handle, "y", 1, written) != kOk || written != 0) std::_Exit(7);
  std::_Exit(Close(handle) == kOk ? 0 : 8);
}

TEST_F(FileSizeLimit, WritePastTheLimitIsAShortWrite) {
  EXPECT_EXIT(WritePastLimit(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(scratch.Read("c/BIG.DAT"), std::string(kLimit, 'x'));
}

}  // namespace
}  // namespace drivetest
