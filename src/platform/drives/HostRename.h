#pragma once
// A rename on the host that never replaces what is at the new name: one renameat2 with
// RENAME_NOREPLACE. Where the file system has no such rename (EINVAL), a file is linked
// under the new name, which fails when the name is taken, and its old name then unlinked:
// a stop between the two leaves the one file under both names. A directory cannot be
// linked, nor a file on a file system without hard links: for them the new name is looked
// at and the rename done after, so a name made by another program in that moment is
// replaced.

namespace platform::drives {

// 0, or the errno (EEXIST when the new name is taken).
int RenameNoReplace(int oldDirFd, const char* oldName, int newDirFd, const char* newName);

// For tests: what stands for renameat2, null for the C library's.
using Renameat2Call = int (*)(int oldDirFd, const char* oldName, int newDirFd, const char* newName, unsigned flags);
void SetRenameat2CallForTests(Renameat2Call call);

}  // namespace platform::drives
