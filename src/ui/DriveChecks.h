#pragma once
// The status word through which the error trap's Abort/Retry answer reaches the module,
// a guarded operation that hands that answer to its caller, and the two drive checks the
// commands run before they touch a drive.

#include <string>

namespace ui {

// kGuarded (1): set just before a guarded disk operation, and still so when it succeeded
// or failed otherwise; kAborted (0) after Abort of a drive error; kRetrying (2) after Retry.
enum class OpState : int { kAborted = 0, kGuarded = 1, kRetrying = 2 };

// Written by the error trap (shell/ErrorTrap), read after the operation it guarded. It stays
// kAborted across calls where a screen's caller looks at it (the drive menu, the tree's
// loaders), as docs/architecture.md says under "Shared values".
inline OpState OpStatus = OpState::kGuarded;

// Runs the operation with OpStatus kGuarded and answers what the error trap made of it.
template <typename Operation>
OpState Guarded(Operation operation) {
  OpStatus = OpState::kGuarded;
  operation();
  return OpStatus;
}

// Changes to the root named by the path's first three characters ("A:\"), asking
// Abort/Retry through the error trap while the drive is not ready. Abort: abortFlag = 1.
// Otherwise changes back to HomePath; abortFlag is left alone.
void CheckDrive(std::string& path, int& abortFlag);

// Prints "Read/Write Testing Drive.", appends "\" to the path when it has none, and probes
// the drive; while it cannot be read, shows the Abort/Retry box. Abort: abortFlag = 1, the
// box left on the screen. Ready: the screen is cleared.
void TestDriveReady(std::string& path, int& abortFlag);

}  // namespace ui
