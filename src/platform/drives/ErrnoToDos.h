#pragma once
// Host errno values to DOS error codes, and the device conditions that are critical errors.

namespace platform::drives {

// The DOS code for a failed host call. parentMissing turns "no such file" into "path not
// found" (3), as DOS answers when a directory on the way does not exist.
int DosErrorFromErrno(int hostErrno, bool parentMissing = false);

// The critical-error code for a host errno, or -1 when the condition is an ordinary error:
// EROFS is a write-protected disk, EIO a read or write fault (writing tells which).
int CriticalCodeFromErrno(int hostErrno, bool writing);

// The answer of a medium for a failed host call: the device condition (DosCodes.h) where
// there is one, else the DOS code.
int HostErrorCode(int hostErrno, bool writing, bool parentMissing = false);

}  // namespace platform::drives
