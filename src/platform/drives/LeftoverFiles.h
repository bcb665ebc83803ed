#pragma once
// What the sweeps of the temporaries a killed program left have in common. Such a temporary
// carries its maker's process number in its name; it is removed once that process no longer
// runs, and only when it is a file (or folder) of this user, never through a link.

#include <sys/stat.h>
#include <sys/types.h>

#include <string_view>

namespace platform::drives {

// The process number the digits spell: decimal, no sign, no leading zero, above 0 and
// within a pid_t; 0 for anything else.
pid_t ProcessNumberIn(std::string_view digits);

// Whether the process is gone: not this one, and there is none of that number to signal
// (one of another user's, which cannot be signalled, is not gone).
bool ProcessGone(pid_t pid);

// Whether the folder's entry is a regular file of this user, the entry itself (a link is
// not followed); its status in info.
bool IsOwnRegularFile(int dirFd, const char* name, struct stat& info);

// A file named with its maker's process number that its maker left: the maker gone, and the
// entry a regular file of this user.
bool LeftByGoneMaker(int dirFd, const char* name, pid_t maker);

}  // namespace platform::drives
