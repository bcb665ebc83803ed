#pragma once
// The answers of the FAT driver: DOS error codes (0 = success). Codes 19 to 31 and 34 are
// device conditions (19 + the critical-error code), which the kernel hands to the
// critical-error handler; the others are ordinary errors of a request.

namespace platform::fat {

enum Error : int {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kNoMoreFiles = 18,
  kWriteProtected = 19,  // the image cannot be written
  kNotReady = 21,        // no medium
  kSectorNotFound = 27,  // a sector past the end of the image or of the disk
  kWriteFault = 29,      // the host failed to write the image
  kReadFault = 30,       // the host failed to read it, or the file system is damaged there
  kGeneralFailure = 31,  // not a FAT file system this driver can read
  kInvalidDiskChange = 34,  // the medium under an open volume was changed
};

inline constexpr bool IsDeviceError(int code) {
  return (code >= kWriteProtected && code <= kGeneralFailure) || code == kInvalidDiskChange;
}
// The critical-error code of a device condition (0 write-protected ... 12 general failure).
inline constexpr int CriticalCodeOf(int code) { return code - kWriteProtected; }

}  // namespace platform::fat
