#pragma once
// Run-time errors. A failing run-time operation raises its number to the installed handler,
// which runs at once (it may show a message and wait for a key); the operation then
// returns having done nothing more, so the caller goes on with its next step.
//
// A handler may be reached while a request to end the program is held (rt/EndHold.h: a
// copy whose temporary is still there). Told to end while it waits for a key, it waits no
// longer: the keyboard's reads leave it (LeaveReportWhenEnding), RaiseError returns as if
// it had ended, and the work goes on to stop where every file is whole. Once the end is
// requested, run-time errors are no longer reported at all.

namespace rt {

// The run-time's error numbers (kRt..., apart from the DOS codes of the kernel and the drives).
enum ErrorNumber : int {
  kRtStringTooLong = 15,  // a line or item longer than the longest string (32,767)
  kRtBadFileNameOrNumber = 52,
  kRtFileNotFound = 53,
  kRtBadFileMode = 54,
  kRtFileAlreadyOpen = 55,
  kRtDeviceIoError = 57,
  kRtDiskFull = 61,
  kRtInputPastEnd = 62,
  kRtBadFileName = 64,
  kRtTooManyFiles = 67,
  kRtPermissionDenied = 70,
  kRtDiskNotReady = 71,
  kRtDiskMediaError = 72,
  kRtRenameAcrossDisks = 74,
  kRtPathFileAccessError = 75,
  kRtPathNotFound = 76,
};

using ErrorHandler = void (*)(int number);
void SetErrorHandler(ErrorHandler handler);
void RaiseError(int number);
int LastErrorNumber();
// Called by every read of the keyboard: inside the handler, once the program is told to
// end under a hold, leaves the handler (back to RaiseError); otherwise does nothing.
void LeaveReportWhenEnding();

}  // namespace rt
