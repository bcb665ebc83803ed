#include "rt/KernelToRunTimeError.h"

#include <array>

#include "platform/DosKernel.h"
#include "rt/RunTimeErrors.h"

namespace rt {

namespace {

namespace dos = platform::dos;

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
    {dos::kFileNotFound, kFileNotFound, kPathNotFound},
    {dos::kPathNotFound, kPathNotFound, kPathNotFound},
    {dos::kTooManyOpenFiles, kTooManyFiles, kTooManyFiles},
    {dos::kAccessDenied, kPathFileAccessError, kPathFileAccessError},
    {dos::kInvalidHandle, kBadFileNameOrNumber, kBadFileNameOrNumber},
    {dos::kInvalidDrive, kPathNotFound, kPathNotFound},
    {dos::kCurrentDirectory, kPathFileAccessError, kPathFileAccessError},
    {dos::kNotSameDevice, kRenameAcrossDisks, kRenameAcrossDisks},
    {dos::kNoMoreFiles, kFileNotFound, kPathNotFound},
    {dos::kWriteProtected, kPermissionDenied, kPermissionDenied},
    {20, kDeviceIoError, kDeviceIoError},  // unknown unit
    {dos::kNotReady, kDiskNotReady, kDiskNotReady},
    {22, kDeviceIoError, kDeviceIoError},  // unknown command
    {23, kDiskMediaError, kDiskMediaError},  // data error (CRC)
    {25, kDiskMediaError, kDiskMediaError},  // seek error
    {26, kDiskMediaError, kDiskMediaError},  // unknown media type
    {27, kDiskMediaError, kDiskMediaError},  // sector not found
    {dos::kWriteFault, kDeviceIoError, kDeviceIoError},
    {dos::kReadFault, kDeviceIoError, kDeviceIoError},
    {dos::kGeneralFailure, kDeviceIoError, kDeviceIoError},
    {32, kPermissionDenied, kPermissionDenied},  // sharing violation
    {dos::kFileExists, kPathFileAccessError, kPathFileAccessError},
}};

dos::CriticalAction FailAtOnce(int, int) { return dos::CriticalAction::kFail; }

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
  if (dosCode == dos::kOk) return true;
  RaiseError(RuntimeErrorFor(dosCode, target));
  return false;
}

CriticalErrorsFail::CriticalErrorsFail()
    : previous_(dos::GetCriticalHandler()) {
  dos::SetCriticalHandler(FailAtOnce);
}

CriticalErrorsFail::~CriticalErrorsFail() {
  dos::SetCriticalHandler(previous_);
}

}  // namespace rt
