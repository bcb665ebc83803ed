#pragma once
// Holding off the signals that tell the program to end (TERM, HUP, INT) while a file is
// half written. While a hold lives they are noted instead of acted on; the work that holds
// them asks EndRequested between its steps, and stops at a point where every file is as
// before or complete (a copy in flight removed, a block finished). When the last hold goes,
// a noted signal is sent again and takes its course: the action that was there before (the
// terminal given back and the program ended, or the default end). Holds nest. A signal the
// program was started ignoring stays ignored.

namespace platform::pc {

class EndHold {
 public:
  EndHold();
  ~EndHold();
  EndHold(const EndHold&) = delete;
  EndHold& operator=(const EndHold&) = delete;
};

// True once an end signal came while a hold lives.
bool EndRequested();

// Called when an end signal is noted (async-signal-safe): the back end's wake-up, so that a
// wait for input that began just before the signal ends too and the waiter can see
// EndRequested. None until a back end sets it.
void WakeOnEndRequest(void (*wake)());

// No input can come any more while a hold lives (the terminal gone: a hang-up, a read that
// fails, also where hang-ups are ignored; a headless script used up): noted as an end
// request, since the program cannot go on. When the last hold goes, a noted signal takes
// its course and, should the program still run (that signal ignored, or none), it exits
// with status. False when no hold lives: nothing is noted, and the caller ends the program.
bool HoldEndOfInput(int status);

}  // namespace platform::pc
