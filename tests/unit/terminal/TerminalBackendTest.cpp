// The terminal back end on a pseudo-terminal: what it sends, and that the terminal's
// settings are the same afterwards, however the program ends.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/Backend.h"
#include "platform/Keyboard.h"
#include "platform/MouseDriver.h"
#include "platform/TerminalBackend.h"
#include "platform/VideoMemory.h"

namespace {

// What one run leaves behind: all the bytes sent, the raw wait status (to be read with WIFEXITED
// and its kin), and the settings read from the slave side before the fork and after the child's
// end.
struct PtyRun {
  std::string output;
  int status = 0;
  termios before{};
  termios after{};
};

// Compares the four flag words and the control characters one by one. Line speeds, and any padding
// that a comparison of the whole struct would include, do not count.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Runs body in a child whose standard input and output are a fresh pseudo-terminal of
// 80 x 25; returns all it wrote and its exit status.
PtyRun RunOnPty(const std::function<int()>& body, const std::string& input = {}) {
  PtyRun run;
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty failed";
    return run;
  }
  // The parent keeps its own slave descriptor open to the end. It needs it to read the settings
  // again, and as long as it is open the master does not report a hang-up when the child exits, so
  // polling simply goes quiet.
  tcgetattr(slave, &run.before);
  const pid_t pid = fork();
  if (pid == 0) {
    close(master);
    // Only a session leader without a controlling terminal can acquire one, so setsid has to come
    // before TIOCSCTTY.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    close(slave);
    setenv("TERM", "xterm-256color", 1);
    // _Exit skips the exit handlers and static destructors inherited from the test process, which
    // must run only in the parent.
    std::_Exit(body());
  }
  if (!input.empty()) (void)!write(master, input.data(), input.size());
  bool exited = false;
  // The master is read while the child runs, since a full terminal buffer would block the child's
  // writes. The exit is looked for only in a round with nothing to read, and one more quiet round
  // of 10 ms must follow before the loop ends, so bytes written just before the exit are still
  // collected.
  for (int rounds = 0; rounds < 400; ++rounds) {  // at most some seconds
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 10) > 0) {
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) run.output.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (exited) break;
    exited = waitpid(pid, &run.status, WNOHANG) == pid;
  }
  // A child that is still running is killed and then reaped, so no process outlives the test and
  // the settings are read after its end.
  if (!exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &run.status, 0);
    ADD_FAILURE() << "the child did not end";
  }
  tcgetattr(slave, &run.after);
  close(slave);
  close(master);
  return run;
}

void Print(int row, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    platform::Video().PutChar(row, static_cast<int>(i) + 1, static_cast<std::uint8_t>(text[i]));
}

// Test failures recorded in the child would not reach the parent, so the child reports by exit
// code: 10 for no back end, 20 for a signal that did not end it, 30 for settings not restored, 40
// for wrong keys.
int StartTerminal() {
  std::string error;
  auto backend = platform::MakeTerminalBackend(error);
  if (!backend) return 10;
  platform::InstallBackend(std::move(backend));
  return 0;
}

// Shows something and asks for input once: that takes the terminal.
void TakeTerminal() {
  Print(3, "Hello");
  platform::PcKey key;
  platform::keyboard::Poll(key);
}

constexpr const char* kEnter = "\x1b[?1049h";
constexpr const char* kLeave = "\x1b[?1049l";

TEST(TerminalBackend, ProgramThatOnlyPrintsLeavesPlainLinesAndTheTerminalUntouched) {
  const PtyRun run = RunOnPty([] {
    if (int failed = StartTerminal()) return failed;
    Print(1, "This module can only be used as ...");
    platform::PresentScreen();
    platform::ShutdownBackend();
    return 0;
  });
  // The output is compared as a whole, so a single escape sequence from a program that never asked
  // for input would fail here.
  EXPECT_EQ(run.output, "This module can only be used as ...\r\n");
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
  EXPECT_TRUE(SameSettings(run.before, run.after));
}

TEST(TerminalBackend, TakesTheTerminalOnInputAndGivesItBackOnStop) {
  const PtyRun run = RunOnPty([] {
    if (int failed = StartTerminal()) return failed;
    platform::mouse::Reset();
    TakeTerminal();
    platform::ShutdownBackend();
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
  // rfind with position 0 can match only at the very start, so the result 0 means the output
  // begins with the sequence.
  EXPECT_EQ(run.output.rfind(kEnter, 0), 0u) << "nothing before the alternate screen";
  EXPECT_NE(run.output.find("Hello"), std::string::npos);
  EXPECT_NE(run.output.find("\x1b[?1006h"), std::string::npos) << "mouse reporting on";
  const std::size_t leave = run.output.rfind(kLeave);
  ASSERT_NE(leave, std::string::npos);
  EXPECT_EQ(leave + std::strlen(kLeave), run.output.size()) << "leaving the screen is the last thing";
  // The tail starts at the last painted text, so resets sent while the terminal was being set up
  // do not count as the clean-up.
  const std::string tail = run.output.substr(run.output.rfind("Hello"));
  EXPECT_NE(tail.find("\x1b[?1000l"), std::string::npos) << "mouse reporting off";
  EXPECT_NE(tail.find("\x1b[?25h"), std::string::npos) << "cursor shown";
  EXPECT_NE(tail.find("\x1b[0m"), std::string::npos) << "colours reset";
  EXPECT_TRUE(SameSettings(run.before, run.after));
}

TEST(TerminalBackend, FatalSignalsGiveTheTerminalBack) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGABRT}) {
    const PtyRun run = RunOnPty([sig] {
      if (int failed = StartTerminal()) return failed;
      TakeTerminal();
      // The process must still die of the same signal after the terminal is given back, so that
      // whoever waits for it sees the true cause. The return below is reached only if the signal
      // was swallowed.
      raise(sig);
      return 20;
    });
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == sig) << strsignal(sig) << " " << run.status;
    EXPECT_NE(run.output.find(kLeave), std::string::npos) << strsignal(sig);
    EXPECT_TRUE(SameSettings(run.before, run.after)) << strsignal(sig);
  }
}

TEST(TerminalBackend, HandOverRestoresSettingsAndTakeBackRepaints) {
  const PtyRun run = RunOnPty([] {
    termios found{};
    tcgetattr(0, &found);
    if (int failed = StartTerminal()) return failed;
    TakeTerminal();
    platform::HandOverTerminal();
    termios during{};
    tcgetattr(0, &during);
    if (!SameSettings(found, during)) return 30;
    (void)!write(1, "CHILD", 5);
    platform::TakeBackTerminal();
    platform::ShutdownBackend();
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "exit " << WEXITSTATUS(run.status);
  const std::size_t child = run.output.find("CHILD");
  ASSERT_NE(child, std::string::npos);
  // The raw write of CHILD plays the program that borrows the terminal. It cuts the output in two,
  // which ties each sequence to the hand-over or to the take-back.
  const std::string before = run.output.substr(0, child), after = run.output.substr(child);
  EXPECT_NE(before.find(kLeave), std::string::npos) << "screen left for the child";
  EXPECT_NE(after.find(kEnter), std::string::npos) << "screen taken again";
  EXPECT_NE(after.find("\x1b[2J"), std::string::npos) << "repainted in full";
  EXPECT_NE(after.find("Hello"), std::string::npos);
  EXPECT_TRUE(SameSettings(run.before, run.after));
}

TEST(TerminalBackend, KeysTypedArriveInPcForm) {
  const PtyRun run = RunOnPty(
      [] {
        if (int failed = StartTerminal()) return failed;
        platform::PcKey keys[3];
        for (auto& key : keys) key = platform::keyboard::Wait();
        platform::ShutdownBackend();
        // The input gives three keys: x as a character, ESC [ A as cursor up (character 0, scan
        // code 72), and a lone ESC as character 27. The last one has to be told from the start of
        // another sequence, although no byte follows it.
        const bool right = keys[0] == platform::PcKey{'x', 0} && keys[1] == platform::PcKey{0, 72} &&
                           keys[2] == platform::PcKey{27, 0};
        return right ? 0 : 40;
      },
      "x\x1b[A\x1b");
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "exit " << WEXITSTATUS(run.status);
  EXPECT_TRUE(SameSettings(run.before, run.after));
}

TEST(TerminalBackend, RefusesWithoutATerminal) {
  // Standard input of the test run is not a pseudo-terminal we made; use a pipe to be sure.
  const pid_t pid = fork();
  // A child is used so that replacing descriptor 0 leaves the test process's own input alone.
  // Status 0 needs both a null back end and an error text that mentions the terminal.
  if (pid == 0) {
    int pipes[2];
    if (pipe(pipes) != 0) std::_Exit(1);
    dup2(pipes[0], 0);
    std::string error;
    auto backend = platform::MakeTerminalBackend(error);
    std::_Exit(!backend && error.find("terminal") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
