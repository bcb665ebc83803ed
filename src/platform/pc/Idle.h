#pragma once
// Polling without burning the CPU. The module's screens poll in loops; a poll that finds
// nothing returns at once the first time, and only while polls keep coming back empty with
// nothing else happening does the platform begin to wait on its input, a little longer each
// time up to a few tens of milliseconds. Input wakes it at once; any other work resets it.

#include <cstdint>

namespace platform::idle {

// How long the next empty poll may wait, in milliseconds; each call counts one empty poll.
int NextWaitMs();
// Work other than polling happened (a file operation, a drawing burst): poll at full speed
// again. Also shows the screen when it has not been shown for a while, so that messages
// printed before long work appear.
void NoteActivity();
// Input arrived.
void NoteInput();

// A wait the module bounds by a count of polls stands for about half a second: the first
// call starts the clock, and Expired tells when the time is up.
class PollBound {
 public:
  void Restart();
  bool Expired() const;

 private:
  std::int64_t startMs_ = -1;
};

std::int64_t NowMs();

}  // namespace platform::idle
