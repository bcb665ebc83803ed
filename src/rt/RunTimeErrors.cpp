#include "rt/RunTimeErrors.h"

#include "rt/EndHold.h"

namespace rt {

namespace {

ErrorHandler installedHandler = nullptr;
int lastNumber = 0;
int reporting = 0;  // handlers running, one inside another

// Thrown from a read of the keyboard inside the handler, caught where it was called.
struct ReportLeft {};

class Reporting {
 public:
  Reporting() { ++reporting; }
  ~Reporting() { --reporting; }
  Reporting(const Reporting&) = delete;
  Reporting& operator=(const Reporting&) = delete;
};

}  // namespace

void SetErrorHandler(ErrorHandler handler) { installedHandler = handler; }

void RaiseError(int number) {
  lastNumber = number;
  if (!installedHandler || EndRequested()) return;
  const Reporting report;
  try {
    installedHandler(number);
  } catch (const ReportLeft&) {
    // The program is to end: what the handler would have done after the key is moot.
  }
}

int LastErrorNumber() { return lastNumber; }

void LeaveReportWhenEnding() {
  if (reporting > 0 && EndRequested()) throw ReportLeft{};
}

}  // namespace rt
