#pragma once
// Ends a wait for input from a signal handler: the handlers of the signals that need a
// repaint (a resize, a resume) write a byte to a pipe that the wait watches beside the
// terminal, so that a signal arriving just before the wait begins cannot be missed.

namespace platform::terminal {

// Makes the pipe (once; closed on exec). False when it cannot be made.
bool OpenWakePipe();
// The end to watch for reading; -1 before OpenWakePipe.
int WakeFd();
// Async-signal-safe: makes WakeFd readable.
void WakeUp();
// Empties the pipe after a wait.
void DrainWake();

}  // namespace platform::terminal
