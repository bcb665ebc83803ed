/*
 * Wraps the system's handle calls so that each runs under the service guard and reports failure
 * through the recorded error. A service checks its arguments, makes the call through guard.Call
 * and records any code other than success. Transfers that succeed but move too few bytes are
 * recorded as errors too. Where a result could be left half done, a second function given to
 * RunService resets it.
 */
#include "dos/HandleServices.h"

#include "dos/ServiceErrorState.h"
#include "dos/ServiceErrorMaps.h"
#include "dos/PathArea.h"
#include "dos/ServiceGuard.h"
#include "platform/kernel/DosKernel.h"

namespace dos {

namespace kernel = platform::kernel;

namespace {

constexpr int kLastStandardHandle = 4;
constexpr int kSeekFromStart = 0, kSeekFromCurrent = 1, kSeekFromEnd = 2;
constexpr int kExtendedSharingViolation = 0x20;
constexpr int kExtendedLockViolation = 0x21;
constexpr int kFirstVersionWithExtendedErrors = 3;

// An access-denied refusal of an open is looked at more closely through the extended error.
int RefineAccessDenied(const ServiceGuard& guard, int code) {
  // Systems before major version 3 have no extended error to ask for, so their plain code stands.
  if (code != kernel::kAccessDenied || guard.majorVersion() < kFirstVersionWithExtendedErrors) return code;
  // This concerns the call that was just refused, so no other system call should come in between.
  const int extended = kernel::LastError();
  if (extended == kExtendedSharingViolation) return reason::kSharingViolation;
  if (extended == kExtendedLockViolation) return reason::kLockViolation;
  return code;
}

}  // namespace

void OpenFile(const std::string& name, int& handle) {
  RunService(
      [&](ServiceGuard& guard) {
        // Cleared first, so that a refused path or a failed open leaves -1 and not an old number.
        handle = kNoHandle;
        if (!PathToAsciiz(name)) return;
        int opened = kNoHandle;
        const int code = guard.Call([&] { return kernel::Open(AsciizPath(), kernel::kOpenReadWrite, opened); });
        if (code != kernel::kOk) {
          RecordDosError(RefineAccessDenied(guard, code));
          return;
        }
        handle = opened;
      },
      [&](ServiceGuard&) { handle = kNoHandle; });
}

// The caller's variable keeps its number after the close and must not be used as an open handle
// again.
void CloseFile(int& handle) {
  RunService([&](ServiceGuard& guard) {
    // Taken unsigned, as the system does: -1 is not a standard device.
    if (static_cast<std::uint16_t>(handle) <= kLastStandardHandle) {
      RecordDosError(reason::kReservedHandle);
      return;
    }
    const int code = guard.Call([&] { return kernel::Close(handle); });
    if (code != kernel::kOk) RecordDosError(code);
  });
}

void ReadBlock(int& handle, std::string& buffer) {
  RunService([&](ServiceGuard& guard) {
    if (buffer.empty()) {
      RecordDosError(reason::kEmptyBuffer);
      return;
    }
    std::size_t got = 0;
    const int code = guard.Call([&] { return kernel::Read(handle, buffer.data(), buffer.size(), got); });
    if (code != kernel::kOk) {
      RecordDosError(code);
    } else if (got < buffer.size()) {
      // Typical at the end of the file: with a buffer of 512 and 100 bytes left, only the first
      // 100 bytes are new.
      RecordDosError(reason::kShortRead);
    }
  });
}

void WriteBlock(int& handle, std::string& buffer) {
  RunService([&](ServiceGuard& guard) {
    if (buffer.empty()) {  // a zero-length write would truncate the file
      RecordDosError(reason::kEmptyBuffer);
      return;
    }
    std::size_t written = 0;
    const int code = guard.Call([&] { return kernel::Write(handle, buffer.data(), buffer.size(), written); });
    if (code != kernel::kOk) {
      RecordDosError(code);
    } else if (written < buffer.size()) {
      // The call itself succeeded but took fewer bytes, as on a full disk; those bytes stay
      // written.
      RecordDosError(reason::kShortWrite);
    }
  });
}

void SeekFile(int& handle, std::int64_t& position) {
  RunService([&](ServiceGuard& guard) {
    // Only handle 0 is refused here, while CloseFile refuses 0 to 4.
    if (handle == 0) {
      RecordDosError(reason::kReservedHandle);
      return;
    }
    std::int64_t reached = 0;
    const int code = guard.Call([&] { return kernel::Seek(handle, position, kSeekFromStart, reached); });
    if (code != kernel::kOk) RecordDosError(code);
  });
}

std::int64_t FileLength(int& handle) {
  std::int64_t result = -1;
  RunService(
      [&](ServiceGuard& guard) {
        std::int64_t remembered = 0, length = 0, back = 0;
        // Moving by 0 from the current position just reports it. At position 100 of a 5000-byte
        // file this remembers 100, the next seek yields 5000 and the third returns to 100. Each
        // seek runs only if the one before succeeded, and a failed return gives -1 although the
        // length is known.
        int code = guard.Call([&] { return kernel::Seek(handle, 0, kSeekFromCurrent, remembered); });
        if (code == kernel::kOk) code = guard.Call([&] { return kernel::Seek(handle, 0, kSeekFromEnd, length); });
        if (code == kernel::kOk)
          code = guard.Call([&] { return kernel::Seek(handle, remembered, kSeekFromStart, back); });
        if (code != kernel::kOk) {
          RecordDosError(code);
          return;
        }
        result = length;
      },
      [&](ServiceGuard&) { result = -1; });
  return result;
}

}  // namespace dos
