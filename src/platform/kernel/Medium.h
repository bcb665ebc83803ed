#pragma once
// The medium in a drive: what a diskette carries besides its files. A diskette keeps the
// capacity it was formatted with, also when its directory is mapped somewhere else (the
// medium's record, MediumRecord.h). A drive whose medium has no record has the capacity of
// its mapping (size=), or none.

#include <string>
#include <string_view>

#include "platform/drives/DiskCapacity.h"
#include "platform/drives/MediumRecord.h"
#include "platform/drives/Trash.h"

namespace platform::kernel {

// The capacity of the medium in the drive whose directory is open as rootFd: the stored
// one, else the drive's own (null for a drive of no fixed capacity).
const DiskFormat* MediumFormatAt(int rootFd, int drive);
// The same for a drive (0 = A); the drive's own when it is not ready.
const DiskFormat* MediumFormat(int drive);

// Formats the medium in a drive (0 = A): everything its directory holds goes to the user's
// trash (report says where), and the medium takes the capacity given. 15 for a drive that
// is not mapped, 21 when it is not ready, 19 when it is write-protected, 31 when its
// content cannot go to the trash (report.error says why; what went before stays there).
// The kernel's tables of the drive are dropped and its current directory is the root.
int FormatMedium(int drive, const DiskFormat& format, trash::TrashReport& report);

}  // namespace platform::kernel
