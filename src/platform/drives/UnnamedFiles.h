#pragma once
// Host files that get their name only once they are whole: made without a name in their
// directory (open with O_TMPFILE), and linked under their name at the end. Until then a
// stop of the program, kill -9 too, leaves nothing of them: the host frees a file without
// a name when its last descriptor goes.

namespace platform::drives {

// A new file without a name in the directory dirFd (O_PATH will do), open for reading and
// writing (close-on-exec); -errno where the host makes none there (EOPNOTSUPP, EISDIR or
// EINVAL from a file system or kernel without them).
int OpenUnnamed(int dirFd, unsigned mode);

// Gives the unnamed file open as fd the name name in dirFd, never replacing what is there:
// 0, or the errno (EEXIST when the name is taken). The name is made in dirFd itself, never
// through a link. Where the host refuses a link by descriptor alone (AT_EMPTY_PATH without
// the privilege it once needed) the file is linked through /proc/self/fd.
int NameUnnamed(int fd, int dirFd, const char* name);

// For tests: what stands for the openat call that makes the file, null for the C
// library's.
using UnnamedOpenCall = int (*)(int dirFd, const char* path, int flags, unsigned mode);
void SetUnnamedOpenCallForTests(UnnamedOpenCall call);

}  // namespace platform::drives
