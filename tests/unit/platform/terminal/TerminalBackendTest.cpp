// The terminal back end on a pseudo-terminal: what it sends, and that the terminal's
// settings are the same afterwards, however the program ends.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/pc/Backend.h"
#include "platform/pc/KeyboardBuffer.h"
#include "platform/pc/MouseDriver.h"
#include "platform/terminal/TerminalBackend.h"
#include "platform/pc/VideoMemory.h"

namespace {

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A child process whose standard input and output are a fresh pseudo-terminal of 80 x 25,
// running body. The test reads what it writes, types to it and resizes its window.
class PtyChild {
 public:
  explicit PtyChild(const std::function<int()>& body) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      ADD_FAILURE() << "openpty failed";
      return;
    }
    tcgetattr(slave_, &before_);
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      close(slave_);
      setenv("TERM", "xterm-256color", 1);
      std::_Exit(body());
    }
  }
  ~PtyChild() {
    if (!ended_ && pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  // Reads until text has come after what earlier calls found (at most a few seconds).
  bool ReadUntil(const std::string& text) {
    for (int rounds = 0; rounds < 300; ++rounds) {
      const std::size_t at = output_.find(text, mark_);
      if (at != std::string::npos) {
        mark_ = at + text.size();
        return true;
      }
      ReadFor(10);
    }
    ADD_FAILURE() << "never came: " << testing::PrintToString(text);
    return false;
  }
  void Type(const std::string& bytes) { (void)!write(master_, bytes.data(), bytes.size()); }
  void Resize(int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  void Signal(int sig) { kill(pid_, sig); }
  // Waits (up to 5 s) until the child has read everything typed so far.
  bool WaitUntilTypedIsRead() {
    for (int rounds = 0; rounds < 500; ++rounds) {
      int queued = 0;
      if (ioctl(slave_, FIONREAD, &queued) != 0 || queued == 0) return true;
      ReadFor(10);
    }
    ADD_FAILURE() << "the child did not read what was typed";
    return false;
  }
  // Reads what comes for about ms milliseconds.
  void Collect(int ms) {
    for (int waited = 0; waited < ms; waited += 10) ReadFor(10);
  }
  // How often the child has given up the processor of its own accord: each wait that
  // slept, each wake-up.
  long WakeUps() const {
    std::FILE* status = std::fopen(("/proc/" + std::to_string(pid_) + "/status").c_str(), "r");
    if (status == nullptr) return -1;
    char line[256];
    long count = -1;
    while (std::fgets(line, sizeof line, status)) {
      if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &count) == 1) break;
    }
    std::fclose(status);
    return count;
  }
  // Closes the terminal's far end, as when the window is closed.
  void HangUp() {
    close(master_);
    master_ = -1;
  }
  // Waits for the end, reading all that is written; false when it does not end.
  bool Wait() {
    for (int rounds = 0; rounds < 400 && !ended_; ++rounds) {
      if (ReadFor(10)) continue;
      ended_ = waitpid(pid_, &status_, WNOHANG) == pid_;
    }
    while (ReadFor(10)) {
    }
    if (!ended_) ADD_FAILURE() << "the child did not end";
    return ended_;
  }

  const std::string& output() const { return output_; }
  int status() const { return status_; }
  const termios& before() const { return before_; }
  termios Settings() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }

 private:
  bool ReadFor(int ms) {
    if (master_ < 0) {
      usleep(static_cast<useconds_t>(ms) * 1000);
      return false;
    }
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, ms) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
  termios before_{};
  std::string output_;
  std::size_t mark_ = 0;
};

struct PtyRun {
  std::string output;
  int status = 0;
  termios before{};
  termios after{};
};

// Runs body on a pseudo-terminal to its end, with input typed at the start.
PtyRun RunOnPty(const std::function<int()>& body, const std::string& input = {}) {
  PtyChild child(body);
  if (!input.empty()) child.Type(input);
  child.Wait();
  return PtyRun{child.output(), child.status(), child.before(), child.Settings()};
}

void Print(int row, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    platform::Video().PutChar(row, static_cast<int>(i) + 1, static_cast<std::uint8_t>(text[i]));
}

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
  EXPECT_EQ(run.output.rfind(kEnter, 0), 0u) << "nothing before the alternate screen";
  EXPECT_NE(run.output.find("Hello"), std::string::npos);
  EXPECT_NE(run.output.find("\x1b[?1006h"), std::string::npos) << "mouse reporting on";
  EXPECT_NE(run.output.find("\x1b[?1036h"), std::string::npos) << "xterm's Meta sends Esc";
  EXPECT_NE(run.output.find("\x1b[>4;0m"), std::string::npos) << "xterm's modifyOtherKeys off";
  const std::size_t leave = run.output.rfind(kLeave);
  ASSERT_NE(leave, std::string::npos);
  EXPECT_EQ(leave + std::strlen(kLeave), run.output.size()) << "leaving the screen is the last thing";
  const std::string tail = run.output.substr(run.output.rfind("Hello"));
  EXPECT_NE(tail.find("\x1b[?1000l"), std::string::npos) << "mouse reporting off";
  EXPECT_NE(tail.find("\x1b[?25h"), std::string::npos) << "cursor shown";
  EXPECT_NE(tail.find("\x1b[0m"), std::string::npos) << "colours reset";
  EXPECT_NE(tail.find("\x1b[?1036;1039r"), std::string::npos) << "xterm's Meta as found";
  EXPECT_NE(tail.find("\x1b[>4m"), std::string::npos) << "modifyOtherKeys as the user set it";
  EXPECT_TRUE(SameSettings(run.before, run.after));
}

TEST(TerminalBackend, FatalSignalsGiveTheTerminalBack) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGABRT}) {
    const PtyRun run = RunOnPty([sig] {
      if (int failed = StartTerminal()) return failed;
      TakeTerminal();
      raise(sig);
      return 20;
    });
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == sig) << strsignal(sig) << " " << run.status;
    EXPECT_NE(run.output.find(kLeave), std::string::npos) << strsignal(sig);
    EXPECT_TRUE(SameSettings(run.before, run.after)) << strsignal(sig);
  }
}

// A real fault: the terminal comes back, then the fault takes its course (the default
// action, or a sanitizer's report).
TEST(TerminalBackend, MemoryFaultGivesTheTerminalBack) {
  const PtyRun run = RunOnPty([] {
    if (int failed = StartTerminal()) return failed;
    TakeTerminal();
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return 21;
    *static_cast<volatile int*>(page) = 1;
    return 20;
  });
  EXPECT_FALSE(WIFEXITED(run.status) && (WEXITSTATUS(run.status) == 0 || WEXITSTATUS(run.status) >= 20));
  EXPECT_NE(run.output.find(kLeave), std::string::npos);
  EXPECT_TRUE(SameSettings(run.before, run.after));
}

TEST(TerminalBackend, HandOverRestoresSettingsAndTakeBackRepaints) {
  const PtyRun run = RunOnPty([] {
    termios found{};
    tcgetattr(0, &found);
    if (int failed = StartTerminal()) return failed;
    TakeTerminal();
    Print(9, "Please wait");
    platform::Video().cursor().row = 9;
    platform::Video().cursor().col = 14;
    platform::HandOverTerminal();
    termios during{};
    tcgetattr(0, &during);
    if (!SameSettings(found, during)) return 30;
    (void)!write(1, "CHILD", 5);
    platform::TakeBackTerminal();
    platform::PresentScreen();  // nothing new drawn: the child's screen stays
    (void)!write(1, "DRAWS", 5);
    Print(10, "Back");
    platform::PresentScreen();
    platform::ShutdownBackend();
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "exit " << WEXITSTATUS(run.status);
  const std::size_t child = run.output.find("CHILD"), draws = run.output.find("DRAWS");
  ASSERT_NE(child, std::string::npos);
  ASSERT_NE(draws, std::string::npos);
  EXPECT_EQ(run.output.substr(child, draws - child), "CHILD") << "the child's screen kept until the module draws";
  const std::string before = run.output.substr(0, child), after = run.output.substr(draws);
  EXPECT_EQ(before.find(kLeave), std::string::npos) << "the shell's screen kept out of the child's way";
  EXPECT_NE(before.find("\x1b[>4m"), std::string::npos) << "the child gets the user's modifyOtherKeys";
  const std::size_t cursorShown = before.rfind("\x1b[?25h");
  ASSERT_NE(cursorShown, std::string::npos) << "the child gets a cursor";
  EXPECT_EQ(before.find("\x1b[2J", cursorShown), std::string::npos) << "the module's screen kept for the child";
  EXPECT_NE(before.find("Please wait"), std::string::npos) << "what the module drew last shown to the child";
  EXPECT_NE(before.find("\x1b[9;14H", cursorShown), std::string::npos) << "the child's cursor at the module's";
  EXPECT_NE(after.find(kEnter), std::string::npos) << "screen taken again";
  EXPECT_NE(after.find("\x1b[>4;0m"), std::string::npos) << "modifyOtherKeys off again";
  EXPECT_NE(after.find("\x1b[2J"), std::string::npos) << "repainted in full";
  EXPECT_NE(after.find("Hello"), std::string::npos);
  EXPECT_TRUE(SameSettings(run.before, run.after));
}

// A button down when the terminal is handed to another program is up when it comes back:
// the terminal reports no release meanwhile (rxvt's later motion reports name the button).
TEST(TerminalBackend, ButtonsAreUpAfterTheTerminalComesBack) {
  const PtyRun run = RunOnPty(
      [] {
        if (int failed = StartTerminal()) return failed;
        platform::mouse::Reset();
        auto buttonsBecome = [](int wanted) {
          int x = 0, y = 0, buttons = -1;
          for (int i = 0; i < 200 && buttons != wanted; ++i) {
            platform::PcKey key;
            platform::keyboard::Poll(key);
            platform::mouse::GetState(x, y, buttons);
            usleep(10000);
          }
          return buttons == wanted;
        };
        if (!buttonsBecome(1)) return 50;
        platform::HandOverTerminal();
        platform::TakeBackTerminal();
        if (!buttonsBecome(0)) return 51;
        platform::ShutdownBackend();
        return 0;
      },
      "\x1b[<0;40;10M");
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "exit " << WEXITSTATUS(run.status);
  EXPECT_TRUE(SameSettings(run.before, run.after));
}

TEST(TerminalBackend, KeysTypedArriveInPcForm) {
  const PtyRun run = RunOnPty(
      [] {
        if (int failed = StartTerminal()) return failed;
        platform::PcKey keys[3];
        for (auto& key : keys) key = platform::keyboard::Wait();
        platform::ShutdownBackend();
        const bool right = keys[0] == platform::PcKey{'x', 0} && keys[1] == platform::PcKey{0, 72} &&
                           keys[2] == platform::PcKey{27, 0};
        return right ? 0 : 40;
      },
      "x\x1b[A\x1b");
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "exit " << WEXITSTATUS(run.status);
  EXPECT_TRUE(SameSettings(run.before, run.after));
}

// The terminal goes away while the program waits for a key: it ends, also when it was
// told to ignore hang-ups, instead of polling a dead terminal.
TEST(TerminalBackend, EndsWhenTheTerminalGoesAway) {
  for (bool ignoreHangUp : {false, true}) {
    PtyChild child([ignoreHangUp] {
      if (ignoreHangUp) signal(SIGHUP, SIG_IGN);
      if (int failed = StartTerminal()) return failed;
      platform::keyboard::Wait();
      return 0;
    });
    ASSERT_TRUE(child.ReadUntil(kEnter));
    child.HangUp();
    ASSERT_TRUE(child.Wait()) << "ignoring hang-ups: " << ignoreHangUp;
    const int status = child.status();
    const bool byHangUp = (WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) ||
                          (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGHUP);
    EXPECT_TRUE(byHangUp) << "status " << status << ", ignoring hang-ups: " << ignoreHangUp;
  }
}

// Shows "Hello", then reads keys until q.
int HelloUntilQ() {
  if (int failed = StartTerminal()) return failed;
  TakeTerminal();
  while (platform::keyboard::Wait() != platform::PcKey{'q', 0}) {
  }
  platform::ShutdownBackend();
  return 0;
}

TEST(TerminalBackend, SmallWindowShowsANoticeUntilLargeEnough) {
  PtyChild child(HelloUntilQ);
  ASSERT_TRUE(child.ReadUntil("Hello"));
  child.Resize(20, 60);
  ASSERT_TRUE(child.ReadUntil("80 x 25"));
  EXPECT_TRUE(child.ReadUntil("60 x 20"));
  child.Resize(25, 80);
  EXPECT_TRUE(child.ReadUntil("\x1b[2J"));
  EXPECT_TRUE(child.ReadUntil("Hello"));
  child.Type("q");
  ASSERT_TRUE(child.Wait());
  EXPECT_TRUE(WIFEXITED(child.status()) && WEXITSTATUS(child.status()) == 0);
  EXPECT_TRUE(SameSettings(child.before(), child.Settings()));
}

// Ctrl-Z gives the terminal back; when the program goes on it takes it again and repaints.
// (This child leads its own session, so the system drops the stop itself and the program
// goes on at once, as after a suspend and resume.)
TEST(TerminalBackend, SuspendGivesTheTerminalBackAndResumeRepaints) {
  PtyChild child(HelloUntilQ);
  ASSERT_TRUE(child.ReadUntil("Hello"));
  child.Signal(SIGTSTP);
  ASSERT_TRUE(child.ReadUntil(kLeave));
  EXPECT_TRUE(child.ReadUntil(kEnter));
  EXPECT_TRUE(child.ReadUntil("\x1b[2J"));
  EXPECT_TRUE(child.ReadUntil("Hello"));
  child.Signal(SIGCONT);
  EXPECT_TRUE(child.ReadUntil("\x1b[2J"));
  EXPECT_TRUE(child.ReadUntil("Hello"));
  child.Type("q");  // raw again: a single key arrives without Enter
  ASSERT_TRUE(child.Wait());
  EXPECT_TRUE(WIFEXITED(child.status()) && WEXITSTATUS(child.status()) == 0);
  EXPECT_TRUE(SameSettings(child.before(), child.Settings()));
}

// An idle screen sleeps until something happens: no wake-ups while nothing is typed; a
// key still arrives at once.
TEST(TerminalBackend, AnIdleScreenWaitsForInputWithoutWakingUp) {
  PtyChild child(HelloUntilQ);
  ASSERT_TRUE(child.ReadUntil("Hello"));
  child.Collect(300);  // the back-off of the first empty polls is over
  const long before = child.WakeUps();
  child.Collect(1000);
  const long after = child.WakeUps();
  ASSERT_GE(before, 0);
  EXPECT_LE(after - before, 2) << "wake-ups in one idle second";
  child.Type("q");
  ASSERT_TRUE(child.Wait());
  EXPECT_TRUE(WIFEXITED(child.status()) && WEXITSTATUS(child.status()) == 0);
}

// Nothing reaches the terminal while the module draws and reads the mouse; the first frame
// goes out whole when it asks for a key.
TEST(TerminalBackend, TheFirstFrameGoesOutWhenTheModuleAsksForAKey) {
  PtyChild child([] {
    if (int failed = StartTerminal()) return failed;
    platform::mouse::Reset();
    Print(3, "Hello");
    int x, y, buttons;
    platform::mouse::GetState(x, y, buttons);
    usleep(300'000);
    Print(4, "World");
    while (platform::keyboard::Wait() != platform::PcKey{'q', 0}) {
    }
    platform::ShutdownBackend();
    return 0;
  });
  ASSERT_TRUE(child.ReadUntil(kEnter));
  ASSERT_TRUE(child.ReadUntil("Hello"));
  ASSERT_TRUE(child.ReadUntil("World"));
  const std::string& output = child.output();
  EXPECT_EQ(output.find("\x1b[2J"), output.rfind("\x1b[2J")) << "one full paint";
  // A frame shown before the module asked for a key would have ended (its cursor hidden
  // again) before "World" was drawn.
  const std::size_t firstFrameEnd = output.find("\x1b[?25l", output.find("\x1b[2J"));
  EXPECT_LT(output.find("World"), firstFrameEnd) << "shown before the module asked for a key";
  child.Type("q");
  ASSERT_TRUE(child.Wait());
  EXPECT_TRUE(WIFEXITED(child.status()) && WEXITSTATUS(child.status()) == 0);
}

// While the window is too small, keys and clicks are not the module's: nobody sees what
// they would do. Esc typed then does not end the program.
TEST(TerminalBackend, InputWhileTheWindowIsTooSmallIsDropped) {
  PtyChild child([] {
    if (int failed = StartTerminal()) return failed;
    platform::mouse::Reset();
    TakeTerminal();
    int keys = 0;
    while (platform::keyboard::Wait() != platform::PcKey{'q', 0}) ++keys;
    int x, y, buttons;
    platform::mouse::GetState(x, y, buttons);
    platform::ShutdownBackend();
    if (buttons != 0 || x != 40 * 8) return 50;  // a click reached the driver
    return keys;
  });
  ASSERT_TRUE(child.ReadUntil("Hello"));
  child.Resize(20, 60);
  ASSERT_TRUE(child.ReadUntil("60 x 20"));
  child.Type("\x1b");
  ASSERT_TRUE(child.WaitUntilTypedIsRead());
  child.Collect(50);  // the lone Esc expires while the notice shows, or is dropped when it goes
  child.Type("a\x1b[B\x1b[<0;5;5M\x1b[<0;5;5m");
  ASSERT_TRUE(child.WaitUntilTypedIsRead());
  child.Resize(25, 80);
  ASSERT_TRUE(child.ReadUntil("Hello"));
  child.Type("q");
  ASSERT_TRUE(child.Wait());
  EXPECT_TRUE(WIFEXITED(child.status()) && WEXITSTATUS(child.status()) == 0)
      << "keys that reached the module (50: a click): " << WEXITSTATUS(child.status());
}

TEST(TerminalBackend, RefusesWithoutATerminal) {
  // Standard input of the test run is not a pseudo-terminal we made; use a pipe to be sure.
  const pid_t pid = fork();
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
