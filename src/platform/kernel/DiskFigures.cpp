// The allocation figures of a drive's disk, and its serial number.

#include "platform/kernel/KernelInternals.h"

namespace platform::kernel {

using namespace internal;

bool GetDiskFigures(int drive, DiskFigures& figures) {
  // Callers count from 1 for A, with 0 for the current drive, while the drive table counts from 0:
  // drive 3 is index 2.
  const int index = drive == 0 ? drives::CurrentDriveIndex() : drive - 1;
  if (!drives::DriveAt(index).mapped) {
    // The caller gets only a bool, so the error code goes to Finish and its result is dropped.
    Finish(kInvalidDrive);
    return false;
  }
  const int result = Guarded(index, [&] {
    return WithMedium(index, false, [&](DriveMedium& medium) { return medium.GetDiskFigures(figures); });
  });
  return result == kOk;
}

int GetVolumeSerial(int drive, std::uint32_t& serial, bool& has) {
  const int index = drive == 0 ? drives::CurrentDriveIndex() : drive - 1;
  // Cleared before any check, so an unmapped drive leaves it false.
  has = false;
  if (!drives::DriveAt(index).mapped) return Finish(kInvalidDrive);
  return Guarded(index, [&] {
    return WithMedium(index, false, [&](DriveMedium& medium) { return medium.VolumeSerial(serial, has); });
  });
}

}  // namespace platform::kernel
