#pragma once
// The signals that could leave the terminal in a bad state. Every signal whose default is to
// end the process (TERM, HUP, INT, QUIT, USR1, USR2, ALRM, VTALRM, PROF, XCPU, SYS, TRAP, IO,
// PWR, STKFLT, the real-time signals) and the crashes (SEGV, BUS, FPE, ILL, ABRT) give the
// terminal back and then end the program as the signal would have. Ctrl-Z (TSTP) gives it
// back and stops; on resume it is taken again. WINCH and CONT are noted for the back end to
// repaint, and end its wait for input (TerminalWake.h). PIPE and XFSZ are ignored for the whole run (IgnoreWriteSignals), so that a write
// to a closed pipe or past the file-size limit fails with an error instead of killing.

#include <signal.h>

namespace platform::terminal {

void InstallSignalHandlers();
void RemoveSignalHandlers();
// Only the handlers of the ending signals and the crashes, for a program that never takes
// the terminal (run headless): its clean-ups (AtEndingSignal) run before it ends all the
// same. InstallSignalHandlers installs these too.
void InstallEndingSignalHandlers();

// Ctrl-C and Ctrl-\ are keys of the module, but until the terminal is taken (raw, with
// them as bytes) the terminal turns them into SIGINT and SIGQUIT. HoldKeyboardSignals,
// the program's first step, blocks both. ReleaseKeyboardSignals unblocks them: called once
// the terminal is taken (and the handlers are in place), it answers the bytes of those
// typed meanwhile ("\x03", "\x1c"), to be read as keys, while one sent by another process
// (kill) takes its course; called where the terminal is never taken (with typed false),
// each takes its course as it would have at once.
void HoldKeyboardSignals();
// HoldKeyboardSignals as an entry of the program's .preinit_array, so that they are held
// from the first instruction the program runs, before the C++ run-time is set up.
void HoldKeyboardSignalsAtLoad(int, char**, char**);
const char* ReleaseKeyboardSignals(bool typedAreKeys);

// A clean-up the handler of an ending signal runs once the child is ended and the terminal
// given back, before the program ends (temporary files of the program's own). It must be
// async-signal-safe. Each is registered once; at most four.
using EndCleanup = void (*)();
void AtEndingSignal(EndCleanup cleanup);

// SIGPIPE and SIGXFSZ ignored: such writes fail with EPIPE / EFBIG. Called once at start;
// children get both back at their default.
void IgnoreWriteSignals();

// True once after the window changed size / the program was resumed.
bool TakeResized();
bool TakeResumed();

// While a child program runs (while a ChildWatch lives): Ctrl-C and Ctrl-\ typed at the
// terminal are the child's alone; when this program is told to end (TERM, HUP, or INT and
// QUIT sent to it rather than typed) the child is ended first (TERM, then KILL after a
// grace period) and the terminal is given back as it was found, whatever the child left.
// Made before the child is started: the end requests are held until Started names it.
class ChildWatch {
 public:
  ChildWatch();
  ~ChildWatch();
  void Started(int pid);
  ChildWatch(const ChildWatch&) = delete;
  ChildWatch& operator=(const ChildWatch&) = delete;

 private:
  sigset_t mask_{};
  struct sigaction saved_[4]{};
  bool watched_[4] = {};
};

}  // namespace platform::terminal
