/*
 * Checks two translations of a host errno. DosErrorFromErrno gives a DOS error, and its flag
 * matters for ENOENT: a missing parent turns file not found into path not found.
 * CriticalCodeFromErrno gives a critical code or -1, and its flag turns EIO from a read fault into
 * a write fault.
 */
#include "platform/drives/ErrnoToDos.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/drives/DosCodes.h"

namespace platform::drives {
namespace {

TEST(ErrnoToDos, ErrnoMapsToDosCodes) {
  struct Case {
    int hostErrno;
    bool parentMissing;
    int dos;
  };
  const Case cases[] = {
      {ENOENT, false, kFileNotFound}, {ENOENT, true, kPathNotFound}, {ENOTDIR, false, kPathNotFound},
      {ELOOP, false, kPathNotFound},  {ENAMETOOLONG, false, kPathNotFound}, {EACCES, false, kAccessDenied},
      {EPERM, false, kAccessDenied},  {EEXIST, false, kAccessDenied},  {ENOTEMPTY, false, kAccessDenied},
      {EBUSY, false, kAccessDenied},  {EMFILE, false, kTooManyOpenFiles}, {ENFILE, false, kTooManyOpenFiles},
      {EBADF, false, kInvalidHandle}, {EXDEV, false, kPathNotFound},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DosErrorFromErrno(c.hostErrno, c.parentMissing), c.dos) << "errno " << c.hostErrno;
}

TEST(ErrnoToDos, DeviceConditionsAreCritical) {
  EXPECT_EQ(CriticalCodeFromErrno(EROFS, true), kCriticalWriteProtected);
  EXPECT_EQ(CriticalCodeFromErrno(EIO, false), kCriticalReadFault);
  EXPECT_EQ(CriticalCodeFromErrno(EIO, true), kCriticalWriteFault);
  // Errors of a name or of rights are no device condition: they give -1 and have their DOS error
  // in the table above.
  EXPECT_EQ(CriticalCodeFromErrno(ENOENT, true), -1);
  EXPECT_EQ(CriticalCodeFromErrno(EACCES, false), -1);
}

}  // namespace
}  // namespace platform::drives
