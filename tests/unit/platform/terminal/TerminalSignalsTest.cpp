#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/terminal/TerminalSignals.h"

namespace {

namespace terminal = platform::terminal;

// How a held process on a terminal of its own ends: the keys its held signals became
// (exit 0, keys in `keys`), or the signal that ended it.
struct Outcome {
  bool exited = false;
  int signal = 0;
  std::string keys;
};

enum class Send { kType, kKill };
struct Stimulus {
  Send how;
  int sig;
};

constexpr int kWaitSteps = 500;
constexpr long kStepNs = 10'000'000;  // 10 ms: 5 s in all

void Nap() {
  const timespec step{0, kStepNs};
  nanosleep(&step, nullptr);
}

bool AllPending(const std::vector<Stimulus>& stimuli) {
  sigset_t pending;
  sigpending(&pending);
  for (const Stimulus& s : stimuli)
    if (!sigismember(&pending, s.sig)) return false;
  return true;
}

// Forks a process that makes a new pseudo-terminal its controlling terminal (cooked, as a
// shell leaves it: Ctrl-C and Ctrl-\ make signals), holds the keyboard signals, waits
// until the stimuli (typed at the terminal, or sent with kill) are pending and releases
// them as a back end does once the terminal is taken.
Outcome RunHeld(const std::vector<Stimulus>& stimuli, bool typedAreKeys = true) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  EXPECT_EQ(grantpt(master), 0);
  EXPECT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  int ready[2], report[2];
  EXPECT_EQ(pipe(ready), 0);
  EXPECT_EQ(pipe(report), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    setsid();
    const int tty = open(slave.c_str(), O_RDWR);
    if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(90);
    terminal::HoldKeyboardSignals();
    if (write(ready[1], "r", 1) != 1) _exit(91);
    for (int i = 0; i < kWaitSteps && !AllPending(stimuli); ++i) Nap();
    if (!AllPending(stimuli)) _exit(92);
    const char* keys = terminal::ReleaseKeyboardSignals(typedAreKeys);
    if (write(report[1], keys, std::strlen(keys)) < 0) _exit(93);
    _exit(0);
  }
  close(ready[1]);
  close(report[1]);
  char c = 0;
  EXPECT_EQ(read(ready[0], &c, 1), 1) << "the held process did not start";
  for (const Stimulus& s : stimuli) {
    if (s.how == Send::kKill) {
      kill(pid, s.sig);
    } else {
      const char key = s.sig == SIGINT ? '\x03' : '\x1c';
      EXPECT_EQ(write(master, &key, 1), 1);
    }
  }
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < kWaitSteps && (done = waitpid(pid, &status, WNOHANG)) == 0; ++i) Nap();
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "the held process did not end within 5 s";
  }
  Outcome outcome;
  char buffer[16];
  ssize_t n = 0;
  while ((n = read(report[0], buffer, sizeof buffer)) > 0) outcome.keys.append(buffer, static_cast<std::size_t>(n));
  outcome.exited = WIFEXITED(status);
  if (outcome.exited) {
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the held process failed a step (90-93)";
  }
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  close(ready[0]);
  close(report[0]);
  close(master);
  return outcome;
}

// Ctrl-C and Ctrl-\ typed before the terminal is taken are the module's keys.
TEST(KeyboardSignalsHeld, TypedOnesBecomeKeys) {
  const struct {
    std::vector<Stimulus> typed;
    const char* keys;
  } cases[] = {
      {{{Send::kType, SIGQUIT}}, "\x1c"},
      {{{Send::kType, SIGINT}}, "\x03"},
      {{{Send::kType, SIGINT}, {Send::kType, SIGQUIT}}, "\x03\x1c"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunHeld(c.typed);
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.signal;
    EXPECT_EQ(outcome.keys, c.keys);
  }
}

// One sent by another process is no key: it ends the program as it would have, once let
// through; so does a typed one where the terminal is never taken.
TEST(KeyboardSignalsHeld, SentOnesAndUntakenTerminalsEndTheProgram) {
  EXPECT_EQ(RunHeld({{Send::kKill, SIGINT}}).signal, SIGINT);
  EXPECT_EQ(RunHeld({{Send::kKill, SIGQUIT}}).signal, SIGQUIT);
  const Outcome mixed = RunHeld({{Send::kType, SIGQUIT}, {Send::kKill, SIGINT}});
  EXPECT_EQ(mixed.signal, SIGINT);
  EXPECT_EQ(mixed.keys, "") << "the typed key was reported although the program ended";
  EXPECT_EQ(RunHeld({{Send::kType, SIGQUIT}}, false).signal, SIGQUIT);
}

}  // namespace
