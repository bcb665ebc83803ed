#pragma once
// Confinement: host paths resolved beneath a drive's directory, so that no symlink and no
// ".." leads out of it. openat2 with RESOLVE_BENEATH where the kernel has it, else a walk
// one component at a time with O_NOFOLLOW that follows links itself and refuses any that
// would leave (absolute targets, ".." above the root). Which of the two is decided once per
// run, by whether openat2 answers at all.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::drives {

// relative: host components joined by "/", without "." or "..", "" for the root itself.
// Answers an open descriptor, or -errno (EXDEV for a path that would leave the root,
// ELOOP for a link loop, ENOENT for a dangling link).
int OpenBeneath(int rootFd, std::string_view relative, int flags, unsigned mode = 0);

// Opens the directory that holds the last component (O_PATH) and gives that component;
// for the root itself leaf is empty and the root is opened.
int OpenParentBeneath(int rootFd, std::string_view relative, std::string& leaf);

// Where the entry at relative is a link: the directory that holds what its links finally
// lead to (O_PATH) and that entry's name, each link followed beneath the root as
// OpenBeneath follows them; else the entry's own directory and name. -errno as OpenBeneath
// answers (ENOENT for a link that dangles), EISDIR where the links end at a directory's
// "." or "..".
int OpenTargetParentBeneath(int rootFd, std::string_view relative, std::string& leaf);

// Joins a relative host path and one more component.
std::string JoinHost(std::string_view relative, std::string_view name);

// For tests: false forces the component walk even where openat2 exists.
void UseOpenat2(bool use);
// For tests: what stands for the openat2 call (how: an open_how), null for the kernel's;
// whether it works is decided again at the next open.
using Openat2Call = long (*)(int dirFd, const char* path, void* how, std::size_t size);
void SetOpenat2CallForTests(Openat2Call call);

}  // namespace platform::drives
