/*
 * Sets a directory's date in two stages: the checks that need no open medium come first, then the
 * path is located on the medium and the entry changed.
 */
#include "platform/kernel/DirectoryDates.h"

#include <ctime>

#include "platform/drives/DosTime.h"
#include "platform/kernel/KernelInternals.h"

namespace platform::kernel {

using namespace internal;

int SetDirectoryDateTime(const std::string& path, std::uint16_t date, std::uint16_t time) {
  // Only the conversion's success counts; the medium is given the packed fields, not this value.
  std::time_t when = 0;
  if (!drives::FromDosDateTime(date, time, when)) return kInvalidFunction;
  std::uint8_t attributes = 0;
  if (const int error = GetAttributes(path, attributes)) return error;
  if (!(attributes & kAttrDirectory)) return kPathNotFound;
  int drive = 0;
  std::string rest;
  if (const int error = SplitDrive(path, drive, rest)) return error;
  const drives::Drive& d = drives::DriveAt(drive);
  if (d.medium && d.medium->WriteProtected()) return kWriteProtected;
  return WithMedium(drive, false, [&](DriveMedium& medium) -> int {
    Located where;
    if (const int error = Locate(medium, drive, rest, where)) return error;
    // Checked again on the entry located here, since this is the one that gets changed.
    if (!where.exists || !where.info.directory) return kPathNotFound;
    return medium.SetDirectoryDateTime(where.Path(), date, time);
  });
}

}  // namespace platform::kernel
