#pragma once
// The media a diskette drive can hold and the one that is in it, as a user swaps
// diskettes. A mapping may give a drive several media (image files, directories, and "-"
// for an empty slot); the change key puts the next one in, wrapping round. The key acts on
// the diskette drive a request last touched among those with more than one medium (the one
// a prompt is asking about), else on the first such drive. The programs the module runs
// share the slots through a file (MediaStateFile.h); the window title shows them
// (MediaTitle.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::drives {

inline constexpr std::string_view kEmptySlot = "-";

// A drive's list (drive 0 = A; a drive with one medium or none has no slots to change),
// slot the one in the drive.
void SetMediaOf(int drive, std::vector<std::string> media, int slot = 0);
void ClearAllMedia();
int MediaCountOf(int drive);
int CurrentSlotOf(int drive);
// The host path of the medium in the drive, "" for an empty slot.
std::string CurrentMediumOf(int drive);

// A request touched the drive.
void NoteDriveUse(int drive);
// The drive the change key acts on, or -1 when no drive has more than one medium.
int ChangeKeyDrive();
// Puts the next medium in the drive (DriveMap's InsertMedium) and notes it in the shared
// file; the new slot's index.
int NextMedium(int drive);
// Puts the medium of that slot (from 0) in the drive; false when the slot is not one of the
// drive's or already in it.
bool PutSlotIn(int drive, int slot);

// A slot number as written ("1" for the first): digits only, nothing before or after them.
std::optional<int> ParseSlotNumber(std::string_view text);

}  // namespace platform::drives
