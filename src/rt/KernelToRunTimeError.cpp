/*
 * Turns the kernel's result codes into raised run-time errors through a table, screens paths
 * before the kernel gets them, and swaps the critical error handler for as long as a guard lives.
 * The guard has to exist before the kernel call is made, because Check only sees the code that
 * call has already returned.
 */
#include "rt/KernelToRunTimeError.h"

#include <array>

#include "platform/kernel/DosKernel.h"
#include "rt/RunTimeErrors.h"

namespace rt {

namespace {

namespace kernel = platform::kernel;

struct Mapping {
  int dosCode;
  int fileError;
  int directoryError;
};

// DOS error code -> run-time error number. Device conditions arrive as 19 + the critical
// code when the critical error is failed.
constexpr std::array<Mapping, 22> kMappings{{
    {kernel::kFileNotFound, kRtFileNotFound, kRtPathNotFound},
    {kernel::kPathNotFound, kRtPathNotFound, kRtPathNotFound},
    {kernel::kTooManyOpenFiles, kRtTooManyFiles, kRtTooManyFiles},
    {kernel::kAccessDenied, kRtPathFileAccessError, kRtPathFileAccessError},
    {kernel::kInvalidHandle, kRtBadFileNameOrNumber, kRtBadFileNameOrNumber},
    {kernel::kInvalidDrive, kRtPathNotFound, kRtPathNotFound},
    {kernel::kCurrentDirectory, kRtPathFileAccessError, kRtPathFileAccessError},
    {kernel::kNotSameDevice, kRtRenameAcrossDisks, kRtRenameAcrossDisks},
    {kernel::kNoMoreFiles, kRtFileNotFound, kRtPathNotFound},
    {kernel::kWriteProtected, kRtPermissionDenied, kRtPermissionDenied},
    {20, kRtDeviceIoError, kRtDeviceIoError},  // unknown unit
    {kernel::kNotReady, kRtDiskNotReady, kRtDiskNotReady},
    {22, kRtDeviceIoError, kRtDeviceIoError},  // unknown command
    {23, kRtDiskMediaError, kRtDiskMediaError},  // data error (CRC)
    {25, kRtDiskMediaError, kRtDiskMediaError},  // seek error
    {26, kRtDiskMediaError, kRtDiskMediaError},  // unknown media type
    {27, kRtDiskMediaError, kRtDiskMediaError},  // sector not found
    {kernel::kWriteFault, kRtDeviceIoError, kRtDeviceIoError},
    {kernel::kReadFault, kRtDeviceIoError, kRtDeviceIoError},
    {kernel::kGeneralFailure, kRtDeviceIoError, kRtDeviceIoError},
    {32, kRtPermissionDenied, kRtPermissionDenied},  // sharing violation
    {kernel::kFileExists, kRtPathFileAccessError, kRtPathFileAccessError},
}};

kernel::CriticalAction FailAtOnce(int, int) { return kernel::CriticalAction::kFail; }

}  // namespace

int RuntimeErrorFor(int dosCode, Target target) {
  // The target picks the column: kernel::kFileNotFound gives kRtFileNotFound for a file but
  // kRtPathNotFound for a directory, while 23 gives kRtDiskMediaError for both.
  for (const Mapping& m : kMappings) {
    if (m.dosCode == dosCode) return target == Target::kFile ? m.fileError : m.directoryError;
  }
  // A code without a row still becomes an error. kOk has no row either, so success must be sorted
  // out first, as Check does.
  return kRtPathFileAccessError;
}

bool IsAcceptablePath(std::string_view path) {
  if (path.empty()) return false;
  for (const char ch : path) {
    // Unsigned, since bytes from 0x80 up are negative where char is signed and would be refused as
    // control characters.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') {
      return false;
    }
  }
  return true;
}

bool Check(int dosCode, Target target) {
  if (dosCode == kernel::kOk) return true;
  RaiseError(RuntimeErrorFor(dosCode, target));
  return false;
}

// The handler in force is saved before the new one replaces it, so an inner guard puts back the
// outer guard's.
CriticalErrorsFail::CriticalErrorsFail()
    : previous_(kernel::GetCriticalHandler()) {
  kernel::SetCriticalHandler(FailAtOnce);
}

CriticalErrorsFail::~CriticalErrorsFail() {
  kernel::SetCriticalHandler(previous_);
}

}  // namespace rt
