// A run-time error's report that waits for a key while a request to end the program is held
// (rt::EndHold): told to end while it waits, it waits no longer. RaiseError returns, the
// holder sees EndRequested, later errors are not reported, and the signal takes its course
// when the hold ends. Both kinds of wait the reports use: a loop of polls (the Abort/Retry
// question) and WaitKey (the Enter prompt).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/pc/Backend.h"
#include "platform/pc/KeyboardBuffer.h"
#include "rt/EndHold.h"
#include "rt/Keyboard.h"
#include "rt/RunTimeErrors.h"

namespace {

// The child's exit statuses.
enum Status : int {
  kEndedByTheOldAction = 42,
  kReportNotShown = 10,
  kNotRequested = 11,
  kReportedAgain = 12,
  kHoldEndedQuietly = 13,
};

// A back end with no keys that sends the program SIGTERM at its third wait for input: the
// request comes while the report waits.
class SignalOnThirdWait final : public platform::Backend {
 public:
  void Present(const platform::VideoMemory&) override {}
  bool Pump(int, Reader) override {
    if (++waits_ == 3) kill(getpid(), SIGTERM);
    return false;
  }
  void Beep() override {}
  bool ReportsMouse() const override { return false; }
  void HandOver() override {}
  void TakeBack() override {}
  void Stop() override {}

 private:
  int waits_ = 0;
};

int reports = 0;

void PollingReport(int) {
  ++reports;
  while (rt::Inkey().empty()) {
  }
}

void WaitingReport(int) {
  ++reports;
  rt::WaitKey();
}

void OldAction(int) { _exit(kEndedByTheOldAction); }

// Runs the scenario in a child with the report as the handler; its exit status, or -1 when
// it was still running after 10 s.
int RunInChild(rt::ErrorHandler report) {
  const pid_t child = fork();
  if (child == 0) {
    reports = 0;
    signal(SIGTERM, OldAction);
    platform::keyboard::Clear();
    platform::InstallBackend(std::make_unique<SignalOnThirdWait>());
    rt::SetErrorHandler(report);
    {
      const rt::EndHold hold;
      rt::RaiseError(rt::kRtDiskFull);
      if (reports != 1) _exit(kReportNotShown);
      if (!rt::EndRequested()) _exit(kNotRequested);
      rt::RaiseError(rt::kRtDeviceIoError);
      if (reports != 1) _exit(kReportedAgain);
    }
    _exit(kHoldEndedQuietly);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(ErrorReportEnd, TheReportsWaitEndsAndTheSignalTakesItsCourseWhenTheHoldEnds) {
  const struct {
    const char* name;
    rt::ErrorHandler report;
  } cases[] = {{"a loop of polls", PollingReport}, {"WaitKey", WaitingReport}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int status = RunInChild(c.report);
    EXPECT_NE(status, -1) << "the report still waited for a key 10 s after SIGTERM";
    EXPECT_EQ(status, kEndedByTheOldAction);
  }
}

// Without a request to end, the report's wait is the same as ever: it ends with a key.
TEST(ErrorReportEnd, WithoutARequestTheReportWaitsForItsKey) {
  reports = 0;
  platform::ShutdownBackend();
  platform::keyboard::Clear();
  platform::keyboard::Push(platform::PcKey{'\r', 28});
  platform::keyboard::Push(platform::PcKey{'x', 45});
  rt::SetErrorHandler(WaitingReport);
  {
    const rt::EndHold hold;
    rt::RaiseError(rt::kRtDiskFull);
    EXPECT_FALSE(rt::EndRequested());
  }
  rt::SetErrorHandler(nullptr);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(rt::Inkey(), "x");  // the report took one key, its own
}

}  // namespace
