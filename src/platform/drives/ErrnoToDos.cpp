/*
 * Turns the errno of a failed host call into what DOS reports. HostErrorCode asks
 * CriticalCodeFromErrno first and wraps its code with DeviceCondition; at -1 it falls back to the
 * ordinary code of DosErrorFromErrno.
 */
#include "platform/drives/ErrnoToDos.h"

#include <cerrno>

#include "platform/drives/DosCodes.h"

namespace platform::drives {

int DosErrorFromErrno(int hostErrno, bool parentMissing) {
  // Just 0 gives kOk: an errno not listed falls to kAccessDenied, so a failure is not taken for
  // success.
  switch (hostErrno) {
    case 0: return kOk;
    case ENOENT: return parentMissing ? kPathNotFound : kFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EXDEV:  // a path that would lead out of its drive
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case EISDIR:
    case ETXTBSY:
      return kAccessDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EBADF: return kInvalidHandle;
    case EROFS: return kWriteProtected;
    case EIO: return kGeneralFailure;
    default: return kAccessDenied;
  }
}

int CriticalCodeFromErrno(int hostErrno, bool writing) {
  // Holds for reads as well, since writing matters just for EIO.
  if (hostErrno == EROFS) return kCriticalWriteProtected;
  if (hostErrno == EIO) return writing ? kCriticalWriteFault : kCriticalReadFault;
  return -1;
}

int HostErrorCode(int hostErrno, bool writing, bool parentMissing) {
  const int critical = CriticalCodeFromErrno(hostErrno, writing);
  return critical >= 0 ? DeviceCondition(critical) : DosErrorFromErrno(hostErrno, parentMissing);
}

}  // namespace platform::drives
