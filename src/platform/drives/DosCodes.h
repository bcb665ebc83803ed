#pragma once
// The numbers every kind of drive and the kernel answer in: the drive letters, DOS error
// codes, the critical-error codes of device conditions, and the attribute bits of
// directory entries.
//
// A drive's medium answers each request with one DOS error code (0 = success). Codes 19
// to 31 and 34 are device conditions, 19 + the critical-error code (a write-protected
// disk, a drive that is not ready, a read or write fault, an invalid disk change, ...):
// the kernel hands those to the critical-error handler, which may retry the request;
// every other code is an ordinary error of the request.

#include <cstdint>
#include <string>

namespace platform::drives {

inline constexpr int kDriveLetters = 26;  // A: to Z:

// 0 -> "A:".
inline std::string DriveName(int drive) { return {static_cast<char>('A' + drive), ':'}; }

enum Error : int {
  kOk = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInvalidDrive = 15,
  kCurrentDirectory = 16,
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kWriteProtected = 19,
  kNotReady = 21,
  kSectorNotFound = 27,
  kWriteFault = 29,
  kReadFault = 30,
  kGeneralFailure = 31,
  kInvalidDiskChange = 34,
  kFileExists = 80,
};

// Critical-error codes handed to the critical-error handler.
enum CriticalCode : int {
  kCriticalWriteProtected = 0,
  kCriticalNotReady = 2,
  kCriticalSectorNotFound = 8,
  kCriticalWriteFault = 10,
  kCriticalReadFault = 11,
  kCriticalGeneralFailure = 12,
  kCriticalInvalidDiskChange = 15,  // the medium under open files was changed
};

// The error code of a device condition, and back.
inline constexpr int DeviceCondition(int criticalCode) { return kWriteProtected + criticalCode; }
inline constexpr bool IsDeviceCondition(int error) {
  return (error >= kWriteProtected && error <= kGeneralFailure) || error == kInvalidDiskChange;
}
inline constexpr int CriticalCodeOf(int error) { return error - kWriteProtected; }

// Attribute bits.
inline constexpr std::uint8_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04,
                              kAttrVolume = 0x08, kAttrDirectory = 0x10, kAttrArchive = 0x20;

}  // namespace platform::drives
