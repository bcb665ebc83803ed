/*
 * Tells a dead process's leftover file from others: digits become a process number, signal 0
 * probes it, then the directory entry is checked.
 */
#include "platform/drives/LeftoverFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace platform::drives {

pid_t ProcessNumberIn(std::string_view digits) {
  if (digits.empty() || digits.front() == '0') return 0;
  long long number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
    // Tested at each digit, so a long run is refused before number can overflow.
    if (number > std::numeric_limits<pid_t>::max()) return 0;
  }
  return static_cast<pid_t>(number);
}

// Zero or negative numbers would make kill address process groups; ProcessNumberIn's 0 for bad
// digits therefore counts as not gone.
bool ProcessGone(pid_t pid) { return pid > 0 && pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH; }

bool IsOwnRegularFile(int dirFd, const char* name, struct stat& info) {
  return fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid();
}

bool LeftByGoneMaker(int dirFd, const char* name, pid_t maker) {
  struct stat info {};
  return ProcessGone(maker) && IsOwnRegularFile(dirFd, name, info);
}

}  // namespace platform::drives
