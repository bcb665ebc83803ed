#pragma once
// The status word through which an Abort/Retry answer reaches the caller, and the two drive
// checks the commands run before they touch a drive.

#include <string>

namespace ui {

// 1: set by a caller just before a guarded disk operation (and still 1 when it succeeded
// or failed otherwise); 0 after Abort of a drive error; 2 after Retry.
inline int OpStatus = 1;

// Changes to the root named by the path's first three characters ("A:\"), asking
// Abort/Retry through the error trap while the drive is not ready. Abort: abortFlag = 1.
// Otherwise changes back to HomePath; abortFlag is left alone.
void CheckDrive(std::string& path, int& opStatus, int& abortFlag);

// Prints "Read/Write Testing Drive.", appends "\" to the path when it has none, and probes
// the drive; while it cannot be read, shows the Abort/Retry box. Abort: abortFlag = 1, the
// box left on the screen. Ready: the screen is cleared.
void TestDriveReady(std::string& path, int& abortFlag);

}  // namespace ui
