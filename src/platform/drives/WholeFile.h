#pragma once
// A file written whole: the text goes into a new file of a name of its own beside it (in the
// same folder), is synced to the disk and renamed over the file. A reader sees the old file
// or the new one, never part of one; a failed write removes the new file and leaves the old
// as it was. The signals that can be held are held from the new file's making to its rename
// or removal, so that no ending signal leaves it behind.
//
// A kill that cannot be held (or the power failing) between the making and the rename does
// leave it: the new file is named ".NAME.PID.89abcdef" after its writer's process, and each
// write of NAME first removes the new files of NAME whose process is gone (regular files of
// this user only, never a link of that name; of the earlier form ".NAME.0123456789abc",
// without the process, those untouched for an hour).

#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform::drives {

// name: a file of the folder dirFd. The new file keeps the permissions of the file it
// replaces; a file made anew gets mode (less the umask). 0, or the errno of the step that
// failed.
int WriteWholeFileAt(int dirFd, const std::string& name, std::string_view text, mode_t mode);
// The same for a path (its folder opened for the write).
int WriteWholeFile(const std::string& path, std::string_view text, mode_t mode);

}  // namespace platform::drives
