#include "platform/terminal/TerminalSignals.h"

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <time.h>

#include <array>
#include <cerrno>

#include "platform/terminal/TerminalModes.h"
#include "platform/terminal/TerminalWake.h"

namespace platform::terminal {

namespace {

// The signals whose default action ends the process (the crashes apart); the real-time
// signals, which end it too, are added at run time.
constexpr std::array kEnding = {
    SIGTERM, SIGHUP,  SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
    SIGXCPU, SIGSYS,  SIGTRAP, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr std::array kCrashes = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Faults that happen again when the handler returns (the others are sent, or sent again).
constexpr std::array kRecurringFaults = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr std::array kWriteSignals = {SIGPIPE, SIGXFSZ};
// What tells the program to end while a child runs.
constexpr std::array kEndRequests = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kMaxSignal = 65;

// How long an ended child gets to go after SIGTERM before SIGKILL.
constexpr int kChildGraceSteps = 200;
constexpr long kChildGraceStepNs = 10'000'000;  // 10 ms: 2 s in all

struct sigaction previous[kMaxSignal];
bool installed[kMaxSignal] = {};
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t stopping = 0;
volatile sig_atomic_t childPid = 0;
constexpr int kMaxCleanups = 4;
EndCleanup cleanups[kMaxCleanups] = {};

template <std::size_t N>
bool OneOf(int sig, const std::array<int, N>& set) {
  for (int s : set) {
    if (s == sig) return true;
  }
  return false;
}

// Ends the running child, if any: TERM (and CONT, should it be stopped), then KILL when it
// has not gone after the grace period. Async-signal-safe.
void EndChild() {
  const pid_t pid = childPid;
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  kill(pid, SIGCONT);
  const timespec step{0, kChildGraceStepNs};
  for (int i = 0; i < kChildGraceSteps; ++i) {
    const pid_t done = waitpid(pid, nullptr, WNOHANG);
    if (done == pid || (done < 0 && errno == ECHILD)) {
      childPid = 0;
      return;
    }
    nanosleep(&step, nullptr);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  childPid = 0;
}

// Gives the terminal back, ending a running child first, puts back the action that was
// there before (the default, or a sanitizer's reporter) and lets the signal take its course.
void OnEndingSignal(int sig, siginfo_t* info, void*) {
  if (childPid > 0) {
    EndChild();
    GiveBack();
  } else {
    Leave();
  }
  for (EndCleanup cleanup : cleanups) {
    if (cleanup) cleanup();
  }
  if (installed[sig]) {
    sigaction(sig, &previous[sig], nullptr);
  } else {
    signal(sig, SIG_DFL);
  }
  const bool fault = info != nullptr && info->si_code > 0 && OneOf(sig, kRecurringFaults);
  // A fault happens again when the handler returns, now with the old action; anything
  // sent (kill, raise, abort) is sent once more.
  if (!fault) raise(sig);
}

// While a child runs: Ctrl-C and Ctrl-\ typed at the terminal (sent by the kernel to the
// whole foreground group) are the child's to act on; sent to this program, they end it.
void OnEndDuringChild(int sig, siginfo_t* info, void* context) {
  const bool typed = info == nullptr || info->si_code == SI_KERNEL;
  if ((sig == SIGINT || sig == SIGQUIT) && typed) return;
  OnEndingSignal(sig, info, context);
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
  WakeUp();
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
  WakeUp();
}

void OnResize(int) {
  resized = 1;
  WakeUp();
}

bool StartedIgnored(int sig) {
  struct sigaction old {};
  sigaction(sig, nullptr, &old);
  return !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN;
}

struct sigaction Action(void (*handler)(int), void (*action)(int, siginfo_t*, void*)) {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  if (action) {
    sa.sa_sigaction = action;
    sa.sa_flags = SA_SIGINFO;
  } else {
    sa.sa_handler = handler;
    sa.sa_flags = SA_RESTART;
  }
  return sa;
}

void Install(int sig, void (*handler)(int), void (*action)(int, siginfo_t*, void*)) {
  if (sig <= 0 || sig >= kMaxSignal || installed[sig]) return;
  // A signal the program was started ignoring (nohup, a background job) stays ignored.
  if (StartedIgnored(sig)) return;
  const struct sigaction sa = Action(handler, action);
  sigaction(sig, &sa, &previous[sig]);
  installed[sig] = true;
}

}  // namespace

void InstallEndingSignalHandlers() {
  for (int sig : kEnding) Install(sig, nullptr, OnEndingSignal);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Install(sig, nullptr, OnEndingSignal);
  for (int sig : kCrashes) Install(sig, nullptr, OnEndingSignal);
}

void InstallSignalHandlers() {
  InstallEndingSignalHandlers();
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

namespace {

constexpr std::array kKeyboardSignals = {SIGINT, SIGQUIT};
constexpr long kKernelSigsetBytes = 8;  // the kernel's signal set: 64 bits
bool keyboardHeld = false;

sigset_t KeyboardSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kKeyboardSignals) sigaddset(&set, sig);
  return set;
}

}  // namespace

void HoldKeyboardSignals() {
  const sigset_t set = KeyboardSignalSet();
  // The system call itself: this may run before the C run-time and any sanitizer are set
  // up (HoldKeyboardSignalsAtLoad).
  syscall(SYS_rt_sigprocmask, SIG_BLOCK, &set, nullptr, kKernelSigsetBytes);
  keyboardHeld = true;
}

void HoldKeyboardSignalsAtLoad(int, char**, char**) { HoldKeyboardSignals(); }

const char* ReleaseKeyboardSignals(bool typedAreKeys) {
  static char typed[3];
  std::size_t n = 0;
  typed[0] = '\0';
  if (!keyboardHeld) return typed;
  keyboardHeld = false;
  const sigset_t set = KeyboardSignalSet();
  bool sent[2] = {false, false};
  if (typedAreKeys) {
    // Each pending one is taken off: typed at the terminal (from the kernel), it is a key;
    // sent, it is sent again once unblocked.
    const timespec now{0, 0};
    siginfo_t info{};
    int sig = 0;
    while ((sig = sigtimedwait(&set, &info, &now)) > 0) {
      const std::size_t which = sig == SIGINT ? 0 : 1;
      if (info.si_code == SI_KERNEL) {
        if (n < 2) typed[n++] = sig == SIGINT ? '\x03' : '\x1c';
      } else {
        sent[which] = true;
      }
    }
    typed[n] = '\0';
  }
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  for (std::size_t i = 0; i < kKeyboardSignals.size(); ++i)
    if (sent[i]) raise(kKeyboardSignals[i]);
  return typed;
}

void AtEndingSignal(EndCleanup cleanup) {
  for (EndCleanup& slot : cleanups) {
    if (slot == cleanup) return;
    if (!slot) {
      slot = cleanup;
      return;
    }
  }
}

void IgnoreWriteSignals() {
  for (int sig : kWriteSignals) signal(sig, SIG_IGN);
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

ChildWatch::ChildWatch() {
  sigset_t held;
  sigemptyset(&held);
  for (int sig : kEndRequests) sigaddset(&held, sig);
  sigprocmask(SIG_BLOCK, &held, &mask_);
  for (std::size_t i = 0; i < kEndRequests.size(); ++i) {
    const int sig = kEndRequests[i];
    watched_[i] = !StartedIgnored(sig);
    if (!watched_[i]) continue;
    const struct sigaction sa = Action(nullptr, OnEndDuringChild);
    sigaction(sig, &sa, &saved_[i]);
  }
}

void ChildWatch::Started(int pid) {
  childPid = pid;
  // The end requests reach the handlers while the child runs, also before the terminal
  // is first taken, when Ctrl-C and Ctrl-\ are otherwise held.
  sigset_t during = mask_;
  for (int sig : kEndRequests) sigdelset(&during, sig);
  sigprocmask(SIG_SETMASK, &during, nullptr);
}

ChildWatch::~ChildWatch() {
  sigset_t held;
  sigemptyset(&held);
  for (int sig : kEndRequests) sigaddset(&held, sig);
  sigprocmask(SIG_BLOCK, &held, nullptr);
  childPid = 0;
  for (std::size_t i = 0; i < kEndRequests.size(); ++i) {
    if (watched_[i]) sigaction(kEndRequests[i], &saved_[i], nullptr);
  }
  sigprocmask(SIG_SETMASK, &mask_, nullptr);
}

}  // namespace platform::terminal
