/*
 * Swaps in a handler that records a signal and calls the wake-up, for as long as depth counts at
 * least one hold. The outermost constructor saves the old actions; the outermost destructor puts
 * them back, then replays what was recorded.
 */
#include "platform/pc/EndHold.h"

#include <signal.h>

#include <array>
#include <cstdlib>

namespace platform::pc {

namespace {

constexpr std::array kHeld = {SIGTERM, SIGHUP, SIGINT};

int depth = 0;
volatile sig_atomic_t noted = 0;
int endStatus = -1;  // the exit status an end of input asks for
struct sigaction before[kHeld.size()];
void (*volatile wakeUp)() = nullptr;

void Note(int sig) {
  if (noted == 0) noted = sig;
  if (void (*wake)() = wakeUp) wake();
}

}  // namespace

EndHold::EndHold() {
  if (depth++ > 0) return;
  noted = 0;
  endStatus = -1;
  struct sigaction hold {};
  hold.sa_handler = Note;
  sigemptyset(&hold.sa_mask);
  hold.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kHeld.size(); ++i) {
    sigaction(kHeld[i], nullptr, &before[i]);
    // sa_handler has meaning only without SA_SIGINFO, so the flag is tested first.
    const bool ignored = !(before[i].sa_flags & SA_SIGINFO) && before[i].sa_handler == SIG_IGN;
    if (!ignored) sigaction(kHeld[i], &hold, nullptr);
  }
}

EndHold::~EndHold() {
  if (--depth > 0) return;
  // The old actions go back before the raise, or Note would catch the signal again.
  for (std::size_t i = 0; i < kHeld.size(); ++i) sigaction(kHeld[i], &before[i], nullptr);
  if (const int sig = noted; sig != 0) {
    noted = 0;
    raise(sig);
  }
  if (endStatus >= 0) std::exit(endStatus);  // no input to go on with
}

bool EndRequested() { return depth > 0 && (noted != 0 || endStatus >= 0); }

void WakeOnEndRequest(void (*wake)()) { wakeUp = wake; }

bool HoldEndOfInput(int status) {
  if (depth == 0) return false;
  // The first status given is kept.
  if (endStatus < 0) endStatus = status;
  return true;
}

}  // namespace platform::pc
