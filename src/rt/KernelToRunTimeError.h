#pragma once
// From the DOS kernel's answers to run-time error numbers, and the guard that keeps the
// kernel's critical errors from asking anyone while a run-time operation runs: the
// operation fails with the device condition's code instead, and the run-time error it
// raises (71, 70, 57) lets the error trap ask Abort or Retry.

#include <string_view>

#include "platform/kernel/DosKernel.h"

namespace rt {

// What the failing operation worked on: "not found" is a missing file for file
// operations, and a missing path for directory operations.
enum class Target { kFile, kDirectory };

int RuntimeErrorFor(int dosCode, Target target);

// A DOS path the kernel can be given at all: not empty, no wildcards, no characters DOS
// refuses in names. Otherwise the operation raises 64 (bad file name).
bool IsAcceptablePath(std::string_view path);

// Raises the run-time error for a failed kernel call (dosCode != 0) and answers false;
// answers true for success.
bool Check(int dosCode, Target target);

// While it lives, the kernel's critical errors fail the request at once.
class CriticalErrorsFail {
 public:
  CriticalErrorsFail();
  ~CriticalErrorsFail();
  CriticalErrorsFail(const CriticalErrorsFail&) = delete;
  CriticalErrorsFail& operator=(const CriticalErrorsFail&) = delete;

 private:
  platform::kernel::CriticalHandler previous_;
};

}  // namespace rt
