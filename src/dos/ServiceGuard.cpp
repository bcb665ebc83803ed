#include "dos/ServiceGuard.h"

#include "dos/ServiceErrorState.h"
#include "dos/ServiceErrorMaps.h"

namespace dos {

namespace kernel = platform::kernel;

namespace {

// Extended errors the hook tells apart (function 59h).
constexpr int kExtendedSharingViolation = 0x20;
constexpr int kExtendedLockViolation = 0x21;
constexpr int kFirstVersionWithExtendedErrors = 3;

// Set by the hook, tested and cleared by the system-call step.
bool criticalErrorFlag = false;
// The major version read at the entry of the running service.
int serviceMajorVersion = 0;

}  // namespace

kernel::CriticalAction CriticalErrorHook(int code, int /*drive*/) {
  int extended = 0;
  if (serviceMajorVersion >= kFirstVersionWithExtendedErrors) extended = kernel::LastError();
  if (extended == kExtendedSharingViolation) {
    RecordDosError(reason::kSharingViolation);
  } else if (extended == kExtendedLockViolation) {
    RecordDosError(reason::kLockViolation);
  } else {
    DosErrorNumber = CriticalErrorFor(code);
  }
  criticalErrorFlag = true;
  return kernel::CriticalAction::kIgnore;
}

ServiceGuard::ServiceGuard() : saved_(kernel::GetCriticalHandler()) {
  kernel::SetCriticalHandler(&CriticalErrorHook);
  majorVersion_ = kernel::Version();
  serviceMajorVersion = majorVersion_;
  RecordDosError(reason::kNone);
  criticalErrorFlag = false;
}

ServiceGuard::~ServiceGuard() { kernel::SetCriticalHandler(saved_); }

void ServiceGuard::LeaveOnCriticalError() {
  if (!criticalErrorFlag) return;
  criticalErrorFlag = false;
  if (resumeArmed_) throw Abandoned{};
}

}  // namespace dos
