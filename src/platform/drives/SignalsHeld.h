#pragma once
// Every signal that can be held, held while the object lives; the old mask given back at
// its end (a held signal then takes its course). For the few steps that must not be cut
// between (a file made and marked for its removal).

#include <pthread.h>
#include <signal.h>

namespace platform::drives {

class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_{};
};

}  // namespace platform::drives
