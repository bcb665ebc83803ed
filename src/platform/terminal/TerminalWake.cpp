/*
 * Keeps one process-wide pipe for waking a wait; both ends are non-blocking, so WakeUp cannot
 * stall in a handler and DrainWake stops once the pipe is empty.
 */
#include "platform/terminal/TerminalWake.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform::terminal {

namespace {
int readEnd = -1;
int writeEnd = -1;
}  // namespace

bool OpenWakePipe() {
  if (readEnd >= 0) return true;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  readEnd = ends[0];
  writeEnd = ends[1];
  return true;
}

int WakeFd() { return readEnd; }

void WakeUp() {
  if (writeEnd < 0) return;
  // The interrupted code may be about to read errno.
  const int saved = errno;
  const char byte = 1;
  (void)!::write(writeEnd, &byte, 1);  // a full pipe already wakes the wait
  errno = saved;
}

void DrainWake() {
  if (readEnd < 0) return;
  char buffer[64];
  while (::read(readEnd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace platform::terminal
