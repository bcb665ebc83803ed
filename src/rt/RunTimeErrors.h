#pragma once
// Run-time errors. A failing run-time operation raises its number to the installed handler,
// which runs at once (it may show a message and wait for a key); the operation then
// returns having done nothing more, so the caller goes on with its next step.

namespace rt {

// Numbers the module tests.
enum ErrorNumber : int {
  kStringTooLong = 15,  // a line or item longer than the longest string (32,767)
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

using ErrorHandler = void (*)(int number);
void SetErrorHandler(ErrorHandler handler);
void RaiseError(int number);
int LastErrorNumber();

}  // namespace rt
