// The keyboard's wait for a key: the keys in the buffer come first, in order; with no back
// end installed no key can ever come, and the wait fails at once with its reason instead
// of polling for ever.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/pc/Backend.h"
#include "platform/pc/KeyboardBuffer.h"
#include "support/TestSupport.h"

namespace {

using platform::PcKey;

// What the child reports through its exit status.
enum Outcome : int { kFailed = 10, kWrongKeys = 11, kReturnedAKey = 12 };

TEST(KeyboardWait, WithNoBackEndTheBufferedKeysComeAndThenTheWaitFails) {
  const testsupport::ScratchDir scratch;
  const std::string reason = scratch / "reason";
  // In a child: a wait that polls for ever is ended by the test, which cannot stop a thread.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::ShutdownBackend();
    platform::keyboard::Clear();
    platform::keyboard::Push(PcKey{'a', 30});
    platform::keyboard::Push(PcKey{0, platform::scan::kF1});
    const PcKey first = platform::keyboard::Wait();
    const PcKey second = platform::keyboard::Wait();
    if (!(first == PcKey{'a', 30}) || !(second == PcKey{0, platform::scan::kF1})) _exit(kWrongKeys);
    try {
      platform::keyboard::Wait();
    } catch (const platform::keyboard::NoInputSource& e) {
      std::ofstream(reason) << e.what();
      _exit(kFailed);
    }
    _exit(kReturnedAKey);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "keyboard::Wait with no back end and no key buffered still waited after 10 s";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  ASSERT_NE(WEXITSTATUS(status), kWrongKeys) << "the buffered keys did not come first, in order";
  ASSERT_NE(WEXITSTATUS(status), kReturnedAKey) << "a key came where none was typed";
  ASSERT_EQ(WEXITSTATUS(status), kFailed);
  EXPECT_EQ(scratch.Read("reason"), "a wait for a key with no input source: no back end is installed");
}

}  // namespace
