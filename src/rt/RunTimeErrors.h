#pragma once
// Run-time errors. A failing run-time operation raises its number to the installed handler,
// which runs at once (it may show a message and wait for a key); the operation then
// returns having done nothing more, so the caller goes on with its next step.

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

}  // namespace rt
