#include "rt/KernelToRunTimeError.h"

#include <array>

#include "platform/kernel/DosKernel.h"
#include "rt/RunTimeErrors.h"

namespace rt {

namespace {

namespace kernel = platform::kernel;

constexpr int kTooManyFiles = 67;
constexpr int kRenameAcrossDisks = 74;

struct Mapping {
  int dosCode;
  int fileError;
  int directoryError;
};

// DOS error code -> run-time error number. Device conditions arrive as 19 + the critical
// code when the critical error is failed.
constexpr std::array<Mapping, 22> kMappings{{
    {kernel::kFileNotFound, kFileNotFound, kPathNotFound},
    {kernel::kPathNotFound, kPathNotFound, kPathNotFound},
    {kernel::kTooManyOpenFiles, kTooManyFiles, kTooManyFiles},
    {kernel::kAccessDenied, kPathFileAccessError, kPathFileAccessError},
    {kernel::kInvalidHandle, kBadFileNameOrNumber, kBadFileNameOrNumber},
    {kernel::kInvalidDrive, kPathNotFound, kPathNotFound},
    {kernel::kCurrentDirectory, kPathFileAccessError, kPathFileAccessError},
    {kernel::kNotSameDevice, kRenameAcrossDisks, kRenameAcrossDisks},
    {kernel::kNoMoreFiles, kFileNotFound, kPathNotFound},
    {kernel::kWriteProtected, kPermissionDenied, kPermissionDenied},
    {20, kDeviceIoError, kDeviceIoError},  // unknown unit
    {kernel::kNotReady, kDiskNotReady, kDiskNotReady},
    {22, kDeviceIoError, kDeviceIoError},  // unknown command
    {23, kDiskMediaError, kDiskMediaError},  // data error (CRC)
    {25, kDiskMediaError, kDiskMediaError},  // seek error
    {26, kDiskMediaError, kDiskMediaError},  // unknown media type
    {27, kDiskMediaError, kDiskMediaError},  // sector not found
    {kernel::kWriteFault, kDeviceIoError, kDeviceIoError},
    {kernel::kReadFault, kDeviceIoError, kDeviceIoError},
    {kernel::kGeneralFailure, kDeviceIoError, kDeviceIoError},
    {32, kPermissionDenied, kPermissionDenied},  // sharing violation
    {kernel::kFileExists, kPathFileAccessError, kPathFileAccessError},
}};

kernel::CriticalAction FailAtOnce(int, int) { return kernel::CriticalAction::kFail; }

}  // namespace

int RuntimeErrorFor(int dosCode, Target target) {
  for (const Mapping& m : kMappings) {
    if (m.dosCode == dosCode) return target == Target::kFile ? m.fileError : m.directoryError;
  }
  return kPathFileAccessError;
}

bool IsAcceptablePath(std::string_view path) {
  if (path.empty()) return false;
  for (const char ch : path) {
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

CriticalErrorsFail::CriticalErrorsFail()
    : previous_(kernel::GetCriticalHandler()) {
  kernel::SetCriticalHandler(FailAtOnce);
}

CriticalErrorsFail::~CriticalErrorsFail() {
  kernel::SetCriticalHandler(previous_);
}

}  // namespace rt
