#include "platform/kernel/Medium.h"

#include "platform/drives/Trash.h"
#include "platform/kernel/KernelInternals.h"

namespace platform::kernel {

const DiskFormat* MediumFormat(int drive) {
  const drives::Drive& d = drives::DriveAt(drive);
  return d.medium ? d.medium->Capacity() : nullptr;
}

int FormatMedium(int drive, const DiskFormat& format, drives::TrashReport& report) {
  report = {};
  const drives::Drive& d = drives::DriveAt(drive);
  if (!d.mapped || !d.medium) return kInvalidDrive;
  const int error = d.medium->Format(format, report);
  // The disk was touched (emptied, or partly): its current directory goes back to the root.
  if (error == kOk || error == kGeneralFailure) drives::SetCurrentDirectoryOf(drive, "");
  return error;
}

}  // namespace platform::kernel
