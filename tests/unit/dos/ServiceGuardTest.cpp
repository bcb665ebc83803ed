// The service guard: a critical error abandons the rest of a service and runs its failure
// path, whose own requests then just fail; the previous handler is back on every path.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/ScratchDrives.h"
#include "dos/ServiceErrorState.h"
#include "dos/ServiceGuard.h"

namespace {

namespace kernel = platform::kernel;

// Each test starts with Outer installed as the critical error handler, so comparing the current
// handler with its address tells whether a service put back what it found. The handler from before
// the test is kept and returned at the end.
class ServiceGuard : public testsupport::ServiceDrives {
 protected:
  void SetUp() override {
    ServiceDrives::SetUp();
    original_ = kernel::GetCriticalHandler();
    kernel::SetCriticalHandler(&Outer);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp, while the base fixture is still in place.
    kernel::SetCriticalHandler(original_);
    ServiceDrives::TearDown();
  }
  static kernel::CriticalAction Outer(int, int) { return kernel::CriticalAction::kFail; }

  kernel::CriticalHandler original_ = nullptr;
};

int NotReadyRequest() {
  std::uint8_t attributes = 0;
  return kernel::GetAttributes("B:\\FILE.TXT", attributes);
}

TEST_F(ServiceGuard, CriticalErrorGoesToTheFailurePath) {
  std::vector<std::string> steps;
  // A leftover number from an earlier service; the entry step reads 0, so RunService clears it
  // before the body runs.
  dos::DosErrorNumber = 53;
  dos::RunService(
      [&](dos::ServiceGuard& guard) {
        steps.push_back("entry " + std::to_string(dos::DosErrorNumber));
        EXPECT_EQ(kernel::GetCriticalHandler(), &dos::CriticalErrorHook);
        // This call does not return: the critical error leaves the body here, and the step below
        // is never recorded.
        guard.Call(NotReadyRequest);
        steps.push_back("after the request");
      },
      [&](dos::ServiceGuard& guard) {
        steps.push_back("failure path " + std::to_string(dos::DosErrorNumber));
        const int again = guard.Call(NotReadyRequest);  // no longer abandons
        steps.push_back("request answered " + std::to_string(again));
      });
  // The two numbers belong to different scales: 71 is the recorded DOS error, 21 is what the
  // request itself returns once the failure path is running.
  EXPECT_EQ(steps, (std::vector<std::string>{"entry 0", "failure path 71", "request answered 21"}));
  EXPECT_EQ(dos::GetDosError(), 71);
  EXPECT_EQ(kernel::GetCriticalHandler(), &Outer);
}

TEST_F(ServiceGuard, OrdinaryRefusalsComeBackUnchanged) {
  int answer = -1;
  dos::RunService([&](dos::ServiceGuard& guard) {
    std::uint8_t attributes = 0;
    answer = guard.Call([&] { return kernel::GetAttributes("C:\\NONE.TXT", attributes); });
  });
  EXPECT_EQ(answer, kernel::kFileNotFound);
  EXPECT_EQ(dos::DosFailed(), 0);  // recording is the service's business
  EXPECT_EQ(kernel::GetCriticalHandler(), &Outer);
}

TEST_F(ServiceGuard, HandlerGoesBackWhenAServiceThrows) {
  // The exception must reach the caller, so the handler has to be put back while the stack unwinds
  // and not only on a normal return.
  EXPECT_THROW(dos::RunService([](dos::ServiceGuard&) { throw std::runtime_error("out of memory"); }),
               std::runtime_error);
  EXPECT_EQ(kernel::GetCriticalHandler(), &Outer);
}

}  // namespace
