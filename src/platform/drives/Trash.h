#pragma once
// The user's trash, in the freedesktop.org trash layout: a trash directory
// with files/ (what was thrown away, under a name of its own) and info/ (one NAME.trashinfo
// record each: "[Trash Info]", "Path=" the original absolute path percent-encoded,
// "DeletionDate=" local time as YYYY-MM-DDThh:mm:ss), so that file managers and trash
// tools list and restore it.
//
// The home trash is $XDG_DATA_HOME/Trash (else ~/.local/share/Trash). What lies on
// another file system goes to the trash of that file system's top directory:
// $topdir/.Trash/$uid when $topdir/.Trash is a real directory with the sticky bit, else
// $topdir/.Trash-$uid, made as needed. Nothing is ever copied: every entry is renamed.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace platform::drives {

struct TrashedEntry {
  std::string original;  // where it was (absolute host path)
  std::string trashed;   // where it is now, under files/
};

struct TrashReport {
  std::string trashDir;               // the trash directory used (empty when none was found)
  std::vector<TrashedEntry> entries;  // what went, in the order it went
  int error = 0;                      // errno of the failure that stopped it, 0 when all went
  std::string failedName;             // the entry that could not go
};

// Moves every entry of the host directory dirPath (open as dirFd) into the trash, those
// named in keep excepted. It first checks that every one can go (on the trash's file
// system, movable, room for the records); when one cannot, nothing moves and the report
// names it. Should a move still fail, it stops there (the ones before it are in the trash,
// the rest where they were). A name too long for its record (".trashinfo" added) goes
// under a shortened one of its own; the record keeps the full original path.
TrashReport TrashDirectoryContents(int dirFd, const std::string& dirPath, const std::vector<std::string>& keep);

// Moves one file (an image being formatted over) into the trash. keepingIt puts it there
// under a second name (a hard link) and leaves it in its place, for a caller that then
// renames a new file over it: the path never goes missing.
TrashReport TrashFile(const std::string& path, bool keepingIt = false);

// The home trash directory; empty when neither XDG_DATA_HOME (absolute) nor HOME is set.
std::string HomeTrashDir();

// The record's pieces, for the above and for tests.
std::string EncodeTrashPath(std::string_view path);
std::string FormatDeletionDate(std::time_t when);
std::string TrashInfoText(const std::string& originalPath, std::time_t when);

}  // namespace platform::drives
