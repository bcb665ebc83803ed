// Holding the end signals: while a hold lives they are noted, not acted on; when the last
// hold goes the noted one takes its course through the action that was there before.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/pc/EndHold.h"

namespace {

constexpr int kEndedByTheOldAction = 42;

// Exits with kEndedByTheOldAction plus the signal's place in the list, as a terminal's
// handler would end the program after giving the terminal back.
void OldAction(int sig, siginfo_t*, void*) { _exit(kEndedByTheOldAction + (sig == SIGHUP ? 1 : sig == SIGINT ? 2 : 0)); }

// Runs body in a child with OldAction installed for TERM, HUP and INT; its exit status.
template <typename Body>
int InChild(Body body) {
  const pid_t child = fork();
  if (child == 0) {
    struct sigaction action {};
    action.sa_sigaction = OldAction;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &action, nullptr);
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(EndHold, ASignalWaitsForTheLastHoldAndThenTakesItsCourse) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    const int status = InChild([sig] {
      {
        platform::pc::EndHold outer;
        {
          platform::pc::EndHold inner;
          if (platform::pc::EndRequested()) _exit(1);
          raise(sig);
          if (!platform::pc::EndRequested()) _exit(2);  // noted, not acted on
        }
        if (!platform::pc::EndRequested()) _exit(3);  // the outer hold still holds it
      }
      _exit(4);  // never reached: the old action ended the program
    });
    EXPECT_EQ(status, kEndedByTheOldAction + (sig == SIGHUP ? 1 : sig == SIGINT ? 2 : 0)) << sig;
  }
  // Without a signal the holds change nothing, and the old action is back afterwards.
  EXPECT_EQ(InChild([] {
              { platform::pc::EndHold hold; }
              if (platform::pc::EndRequested()) _exit(5);
              raise(SIGTERM);
            }),
            kEndedByTheOldAction);
  // A signal the program ignores stays ignored under a hold.
  EXPECT_EQ(InChild([] {
              signal(SIGHUP, SIG_IGN);
              platform::pc::EndHold hold;
              raise(SIGHUP);
              if (platform::pc::EndRequested()) _exit(6);
            }),
            0);
}

// The back end's wake-up is called as a held signal is noted (a wait for input that began
// just before it ends too), and not without one.
volatile sig_atomic_t wakeUps = 0;
void CountWakeUp() { wakeUps = wakeUps + 1; }

TEST(EndHold, ANotedSignalWakesTheWaitForInput) {
  EXPECT_EQ(InChild([] {
              platform::pc::WakeOnEndRequest(CountWakeUp);
              platform::pc::EndHold hold;
              if (wakeUps != 0) _exit(7);
              raise(SIGHUP);
              if (wakeUps != 1) _exit(8);
              platform::pc::WakeOnEndRequest(nullptr);
              _exit(0);
            }),
            0);
}

// The end of input under a hold (the terminal lost: the back end raises SIGHUP first; a
// headless script used up: no signal) is held, and the program ends when the last hold
// goes: by the hang-up's old action, or with the status asked for where hang-ups are
// ignored (nohup) or none came. Without a hold nothing is noted: the caller ends it itself.
TEST(EndHold, TheEndOfInputUnderAHoldEndsTheProgramWhenTheLastHoldGoes) {
  constexpr int kScriptEnd = 124;
  const struct {
    const char* what;
    bool hangUp, ignored;
    int status, expected;
  } cases[] = {
      {"terminal lost", true, false, 128 + SIGHUP, kEndedByTheOldAction + 1},
      {"terminal lost, hang-ups ignored", true, true, 128 + SIGHUP, 128 + SIGHUP},
      {"script used up", false, false, kScriptEnd, kScriptEnd},
  };
  for (const auto& c : cases) {
    const int status = InChild([&c] {
      if (c.ignored) signal(SIGHUP, SIG_IGN);
      if (platform::pc::HoldEndOfInput(c.status) || platform::pc::EndRequested()) _exit(1);
      {
        platform::pc::EndHold outer;
        {
          platform::pc::EndHold inner;
          if (c.hangUp) raise(SIGHUP);
          if (!platform::pc::HoldEndOfInput(c.status)) _exit(2);
          if (!platform::pc::EndRequested()) _exit(3);
        }
        if (!platform::pc::EndRequested()) _exit(4);
      }
      _exit(5);  // never reached
    });
    EXPECT_EQ(status, c.expected) << c.what;
  }
}

}  // namespace
