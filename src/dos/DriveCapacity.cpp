/*
 * Looks the drive up in the drive map, where a mapped drive with a format counts as fixed in
 * capacity.
 */
#include "dos/DriveCapacity.h"

#include "dos/DriveText.h"
#include "platform/drives/DriveMap.h"

namespace dos {

int DriveHasFixedCapacity(const std::string& drive) {
  const int number = SelectNumber(drive);
  if (!SelectableDrive(number)) return 0;
  const platform::drives::Drive& mapped = platform::drives::DriveAt(number);
  return mapped.mapped && mapped.format != nullptr ? -1 : 0;
}

}  // namespace dos
