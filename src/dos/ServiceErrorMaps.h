#pragma once
// The two tables that turn what the system reports into the module's error numbers.
//
// DosErrorMap is indexed by a DOS error code (as the kernel answers it) or by one of the
// service library's own reasons, which borrow an index of the table. CriticalErrorMap is
// indexed by the low byte of the code handed to the critical-error handler.

#include <array>
#include <cstdint>

namespace dos {

inline constexpr int kDosErrorMapSize = 34;
inline constexpr int kCriticalErrorMapSize = 14;

inline constexpr std::array<std::uint16_t, kDosErrorMapSize> DosErrorMap = {
    0,    // 0  no error
    127,  // 1  invalid function
    53,   // 2  file not found
    76,   // 3  path not found
    78,   // 4  too many open files
    75,   // 5  access denied
    52,   // 6  invalid handle; own: a reserved or zero handle
    127,  // 7  memory control blocks destroyed
    127,  // 8  insufficient memory
    127,  // 9  invalid memory block
    127,  // 10 invalid environment
    127,  // 11 invalid format
    127,  // 12 invalid access code
    127,  // 13 invalid data
    127,  // 14 reserved
    77,   // 15 invalid drive; own: a drive was rejected
    75,   // 16 removal of the current directory
    74,   // 17 not the same device
    53,   // 18 no more files
    64,   // 19 write-protected disk; own: a path empty or longer than 64 characters
    58,   // 20 unknown unit; own: the target of a rename already exists
    61,   // 21 drive not ready; own: a write stored fewer bytes than asked
    67,   // 22 unknown command; own: not created and not there (directory full)
    62,   // 23 data error; own: a read returned fewer bytes than asked
    80,   // 24 bad request length
    81,   // 25 seek error
    82,   // 26 unknown media; own: a drive letter was missing
    83,   // 27 sector not found; own: a buffer text was empty
    84,   // 28 printer out of paper; own: a saved directory could not be put back
    73,   // 29 write fault
    85,   // 30 read fault; own: lock violation
    86,   // 31 general failure; own: sharing violation
    87,   // 32 sharing violation; own: not created because it exists and is read-only
    127,  // 33 lock violation and above
};

inline constexpr std::array<std::uint16_t, kCriticalErrorMapSize> CriticalErrorMap = {
    70,   // 0  write-protected disk
    68,   // 1  unknown unit
    71,   // 2  drive not ready
    57,   // 3  unknown command
    57,   // 4  data (CRC) error
    57,   // 5  bad request structure length
    57,   // 6  seek error
    72,   // 7  unknown media type
    57,   // 8  sector not found
    27,   // 9  printer out of paper
    25,   // 10 write fault
    57,   // 11 read fault
    57,   // 12 general failure
    127,  // 13 and above: other
};

// The service library's own reasons, as indices of DosErrorMap.
namespace reason {
inline constexpr int kNone = 0;
inline constexpr int kAccessDenied = 5;
inline constexpr int kReservedHandle = 6;
inline constexpr int kDriveRejected = 15;
inline constexpr int kBadPath = 19;
inline constexpr int kTargetExists = 20;
inline constexpr int kShortWrite = 21;
inline constexpr int kDirectoryFull = 22;
inline constexpr int kShortRead = 23;
inline constexpr int kNoDriveLetter = 26;
inline constexpr int kEmptyBuffer = 27;
inline constexpr int kDirectoryNotRestored = 28;
inline constexpr int kLockViolation = 30;
inline constexpr int kSharingViolation = 31;
inline constexpr int kReadOnlyTarget = 32;
}  // namespace reason

// The error number for a DOS code or own reason; indices outside the table use entry 33.
constexpr std::uint16_t DosErrorFor(int index) {
  if (index < 0 || index >= kDosErrorMapSize) index = kDosErrorMapSize - 1;
  return DosErrorMap[static_cast<std::size_t>(index)];
}

// The error number for a critical-error code; only its low byte counts, 13 and up use entry 13.
constexpr std::uint16_t CriticalErrorFor(int code) {
  int low = code & 0xFF;
  if (low >= kCriticalErrorMapSize) low = kCriticalErrorMapSize - 1;
  return CriticalErrorMap[static_cast<std::size_t>(low)];
}

}  // namespace dos
