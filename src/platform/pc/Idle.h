#pragma once
// Polling without burning the CPU. The module's screens poll in loops; a poll that finds
// nothing returns at once the first times, and while polls keep coming back empty with
// nothing else happening the platform waits on its input a little longer each time, then,
// once the screen is plainly idle, for as long as it takes. Input, a resize or a resume
// wakes it at once; any other work brings the polls back to full speed. While a mouse
// button is held or a bounded wait runs, the waits stay short, so the loop keeps running as
// it would on the PC.
//
// The screen goes out when a keyboard poll waits for input and, during long work (kernel
// requests, polls between pieces of work, mouse reads in a row), at most every 40 ms;
// never in the middle of drawing.

#include <cstdint>

namespace platform::idle {

// What NextWaitMs returns when the poll may wait for input however long it takes.
inline constexpr int kUntilInput = -1;
// The longest wait of an empty poll that must not block (a button held, a wait bounded).
inline constexpr int kLongestShortWaitMs = 30;

// How long the next empty poll may wait, in milliseconds, or kUntilInput; each call counts
// one empty poll.
int NextWaitMs();
// How long the next mouse read may wait for input: mouse reads one after another with no
// keyboard poll between them (a wait for the buttons to come up) back off as empty polls
// do, up to 30 ms, so that holding a button does not keep a processor busy. Input ends
// the wait at once; it never blocks, nor outlasts a bounded wait.
int NextMouseWaitMs();
// After a mouse read: a loop of mouse reads waits for input too, so the screen goes out
// when it has been waiting to be shown for 40 ms.
void ShowIfDue();
// Work other than polling happened (a kernel request): poll at full speed again. Also
// shows the screen when it has been waiting to be shown for 40 ms, so that what the module
// printed before long work appears while the work goes on.
void NoteActivity();
// Input arrived.
void NoteInput();
// The screen is as last shown: it was just shown, or the module has done nothing but wait
// for input since.
void NoteShown();

// A wait the module bounds by a count of polls stands for about half a second: the first
// call starts the clock, and Expired tells when the time is up. While one runs, empty polls
// never block.
class PollBound {
 public:
  void Restart();
  bool Expired() const;

 private:
  std::int64_t startMs_ = -1;
};

std::int64_t NowMs();

}  // namespace platform::idle
