#pragma once
// The media a diskette drive can hold and the one that is in it, as a user swaps
// diskettes. A mapping may give a drive several media (image files, directories, and "-"
// for an empty slot); the change key puts the next one in, wrapping round. The key acts on
// the diskette drive a request last touched among those with more than one medium (the one
// a prompt is asking about), else on the first such drive.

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
// Puts the next medium in the drive (DriveMap's InsertMedium); the new slot's index. The
// listener hears of it.
int NextMedium(int drive);
using MediumChangeListener = void (*)(int drive);
void SetMediumChangeListener(MediumChangeListener listener);

// Which medium is in each drive, shared with the programs the module runs (DISKCOPY swaps
// diskettes at its prompts): a small file named by DOSUTIL_MEDIA, one "L=N" line a drive
// (N from 1). Once a file is used, every change is written there; FollowMediaState takes
// the changes a program made, after it ended.
inline constexpr const char* kMediaStateVariable = "DOSUTIL_MEDIA";
void UseMediaStateFile(const std::string& path);
// Puts in each drive the medium the file names; true when any drive's medium changed.
bool FollowMediaState();

// What the terminal's title says: each drive with several media, its medium's file name
// (or "no diskette") and slot, e.g. "dosutil - A: disk1.img (1/3)  B: no diskette (2/2)";
// "dosutil" alone without such drives. Control characters of a name show as "?".
std::string MediaTitle();

// Whether a medium path names an image file rather than a directory: an existing regular
// file or block device, or, when nothing is there yet, a name ending in .img, .ima, .vfd,
// .flp or .dsk.
bool NamesImage(const std::string& path);

}  // namespace platform::drives
