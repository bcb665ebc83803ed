#pragma once
// The medium in a drive: what a diskette carries besides its files. A diskette keeps the
// capacity it was formatted with (a host directory in its medium's record, MediumRecord.h,
// also when it is mapped somewhere else); a drive whose medium has no record has the
// capacity of its mapping (size=), or none.

#include <string>
#include <string_view>

#include "platform/drives/DiskCapacity.h"
#include "platform/drives/Trash.h"

namespace platform::kernel {

using drives::DiskFormat;
using drives::FindDiskFormat;

// The capacity of the medium in a drive (0 = A): the stored one, else the drive's own
// (also when it is not ready); null for a drive of no fixed capacity.
const DiskFormat* MediumFormat(int drive);

// Formats the medium in a drive (0 = A): everything its directory holds goes to the user's
// trash (report says where), and the medium takes the capacity given. 15 for a drive that
// is not mapped, 21 when it is not ready, 19 when it is write-protected, 31 when its
// content cannot go to the trash (report.error says why; what went before stays there).
// The kernel's tables of the drive are dropped and its current directory is the root.
int FormatMedium(int drive, const DiskFormat& format, drives::TrashReport& report);

}  // namespace platform::kernel
