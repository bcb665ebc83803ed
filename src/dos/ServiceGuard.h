#pragma once
// The guard every service of the library runs inside.
//
// Entry (the constructor): the installed critical-error handler is saved and
// CriticalErrorHook put in its place, the system's major version is read, and the error
// state and the critical-error flag are cleared. Exit (the destructor): the saved handler
// goes back, on every path out of the service.
//
// Every kernel request of a service goes through Call(). When the request raised a
// critical error, the hook has recorded its number and answered "ignore"; Call() then
// abandons the rest of the service, and RunService() goes on with the service's failure
// path (its resume point). Requests made on the failure path itself are not abandoned any
// more: they hand back the kernel's answer, a failure.
//
//   int result = 0;
//   RunService([&](ServiceGuard& guard) { ... guard.Call([&] { return kernel::...; }) ... },
//              [&](ServiceGuard& guard) { result = 0; });

#include <utility>

#include "platform/kernel/DosKernel.h"

namespace dos {

// The critical-error handler installed while a service runs: records the error number
// (85/86 for lock and sharing violations from the extended error, else the number of
// CriticalErrorMap), sets the critical-error flag and tells the system to ignore the error.
// It never asks the user anything.
platform::kernel::CriticalAction CriticalErrorHook(int code, int drive);

class ServiceGuard {
 public:
  ServiceGuard();
  ~ServiceGuard();
  ServiceGuard(const ServiceGuard&) = delete;
  ServiceGuard& operator=(const ServiceGuard&) = delete;

  // Issues one request (a callable) and hands back its answer unchanged, unless it raised a
  // critical error while the failure path is still ahead: then the service is abandoned.
  template <typename Request>
  auto Call(Request&& request) {
    auto answer = std::forward<Request>(request)();
    LeaveOnCriticalError();
    return answer;
  }

  // The system's major version, read at entry.
  int majorVersion() const { return majorVersion_; }

  // From here on a critical error no longer abandons the service (used by RunService
  // before the failure path runs).
  void ClearResumePoint() { resumeArmed_ = false; }

  // Thrown by Call() to leave the service's remaining steps; caught only by RunService.
  struct Abandoned {};

 private:
  void LeaveOnCriticalError();

  platform::kernel::CriticalHandler saved_;
  int majorVersion_ = 0;
  bool resumeArmed_ = true;
};

// Runs a service: entry of the guard, the body, on an intercepted critical error the
// failure path, and the exit of the guard.
template <typename Body, typename FailurePath>
void RunService(Body&& body, FailurePath&& failurePath) {
  ServiceGuard guard;
  try {
    body(guard);
  } catch (const ServiceGuard::Abandoned&) {
    guard.ClearResumePoint();
    failurePath(guard);
  }
}

// A service whose failure path has nothing to do beyond the exit of the guard.
template <typename Body>
void RunService(Body&& body) {
  RunService(std::forward<Body>(body), [](ServiceGuard&) {});
}

}  // namespace dos
