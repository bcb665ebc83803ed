// The allocation figures of a drive's disk.

#include "platform/kernel/KernelInternals.h"

namespace platform::kernel {

using namespace internal;

bool GetDiskFigures(int drive, DiskFigures& figures) {
  const int index = drive == 0 ? drives::CurrentDriveIndex() : drive - 1;
  if (!drives::DriveAt(index).mapped) {
    Finish(kInvalidDrive);
    return false;
  }
  const int result = Guarded(index, [&] {
    return WithMedium(index, false, [&](DriveMedium& medium) { return medium.GetDiskFigures(figures); });
  });
  return result == kOk;
}

}  // namespace platform::kernel
