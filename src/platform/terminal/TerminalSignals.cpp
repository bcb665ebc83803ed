#include "platform/terminal/TerminalSignals.h"

#include <signal.h>

#include <array>
#include <cerrno>

#include "platform/terminal/TerminalModes.h"

namespace platform::terminal {

namespace {

constexpr std::array<int, 4> kEnding = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array<int, 5> kCrashes = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxSignal = 65;

struct sigaction previous[kMaxSignal];
bool installed[kMaxSignal] = {};
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t stopping = 0;

// Gives the terminal back, puts back the action that was there before (the default, or a
// sanitizer's reporter) and lets the signal take its course.
void OnEndingSignal(int sig, siginfo_t* info, void*) {
  Leave();
  sigaction(sig, &previous[sig], nullptr);
  const bool fault = info != nullptr && info->si_code > 0 &&
                     (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL);
  // A fault happens again when the handler returns, now with the old action; anything
  // sent (kill, raise, abort) is sent once more.
  if (!fault) raise(sig);
}

void OnStop(int) {
  const int saveErrno = errno;
  const bool wasTaken = Taken();
  stopping = 1;
  Leave();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(SIGTSTP);  // stops here until continued
  sigprocmask(SIG_BLOCK, &unblock, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  stopping = 0;
  if (wasTaken) Enter();
  resumed = 1;
  errno = saveErrno;
}

void OnContinue(int) {
  // After a stop that did not pass through OnStop (SIGSTOP), the shell may have changed
  // the settings: set them again.
  if (!stopping && Taken()) {
    const int saveErrno = errno;
    Enter();
    errno = saveErrno;
  }
  resumed = 1;
}

void OnResize(int) { resized = 1; }

void Install(int sig, void (*handler)(int), void (*action)(int, siginfo_t*, void*)) {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  if (action) {
    sa.sa_sigaction = action;
    sa.sa_flags = SA_SIGINFO;
  } else {
    sa.sa_handler = handler;
    sa.sa_flags = SA_RESTART;
  }
  struct sigaction old {};
  sigaction(sig, nullptr, &old);
  // A signal the program was started ignoring (nohup, a background job) stays ignored.
  if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) return;
  sigaction(sig, &sa, &previous[sig]);
  installed[sig] = true;
}

}  // namespace

void InstallSignalHandlers() {
  for (int sig : kEnding) Install(sig, nullptr, OnEndingSignal);
  for (int sig : kCrashes) Install(sig, nullptr, OnEndingSignal);
  Install(SIGTSTP, OnStop, nullptr);
  Install(SIGCONT, OnContinue, nullptr);
  Install(SIGWINCH, OnResize, nullptr);
}

void RemoveSignalHandlers() {
  for (int sig = 1; sig < kMaxSignal; ++sig) {
    if (!installed[sig]) continue;
    sigaction(sig, &previous[sig], nullptr);
    installed[sig] = false;
  }
}

bool TakeResized() {
  if (!resized) return false;
  resized = 0;
  return true;
}

bool TakeResumed() {
  if (!resumed) return false;
  resumed = 0;
  return true;
}

}  // namespace platform::terminal
