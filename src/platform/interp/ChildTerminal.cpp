#include "platform/interp/ChildTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/interp/TypedAhead.h"
#include "platform/terminal/TerminalWake.h"

namespace platform {

namespace {

constexpr int kInFd = STDIN_FILENO;
constexpr int kOutFd = STDOUT_FILENO;
// How long a wait lasts where the kernel gives no descriptor for the child's end.
constexpr int kExitPollMs = 20;
// How long the last output is waited for after the child ended: a pause of this long ends
// the wait, and so does the whole wait's bound (a program it left running that goes on
// writing would hold it for good).
constexpr int kLastOutputMs = 50;
constexpr auto kMostLastOutput = std::chrono::seconds(1);
// Output buffers passed on at one go.
constexpr int kMostOutputReads = 8;
// Typed input held for a child that does not read: beyond this, more is dropped.
constexpr std::size_t kMostTyped = 1 << 16;

void WriteOut(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(kOutFd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (errno != EAGAIN) return;
      pollfd out{kOutFd, POLLOUT, 0};
      ::poll(&out, 1, -1);
      continue;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// The real terminal without its line discipline while the child's own terminal has it;
// as it was afterwards.
class RawWhileRelaying {
 public:
  RawWhileRelaying() {
    saved_ = ::tcgetattr(kInFd, &settings_) == 0;
    Raw();
  }
  ~RawWhileRelaying() { Restore(); }
  RawWhileRelaying(const RawWhileRelaying&) = delete;
  RawWhileRelaying& operator=(const RawWhileRelaying&) = delete;
  void Raw() {
    if (!saved_) return;
    termios raw = settings_;
    cfmakeraw(&raw);
    ::tcsetattr(kInFd, TCSANOW, &raw);
  }
  void Restore() {
    if (saved_) ::tcsetattr(kInFd, TCSANOW, &settings_);
  }

 private:
  termios settings_{};
  bool saved_ = false;
};

}  // namespace

ChildTerminal::~ChildTerminal() {
  if (master_ >= 0) ::close(master_);
}

bool ChildTerminal::Open() {
  termios settings{};
  winsize size{};
  if (!::isatty(kInFd) || !::isatty(kOutFd) || ::tcgetattr(kInFd, &settings) != 0 ||
      ::ioctl(kOutFd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return false;
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return false;
  char name[128];
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0) return false;
  name_ = name;
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) return false;
  const bool set = ::tcsetattr(slave, TCSANOW, &settings) == 0 && ::ioctl(slave, TIOCSWINSZ, &size) == 0;
  ::close(slave);
  rows_ = size.ws_row;
  cols_ = size.ws_col;
  const int flags = ::fcntl(master_, F_GETFL);
  return set && flags >= 0 && ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) == 0;
}

int ChildTerminal::RelayUntilEnd(pid_t pid, ChildScreen& screen) {
  RawWhileRelaying raw;
  pid_ = pid;
  const int pidFd = OpenPidFd(pid);
  bool inputOpen = true;
  bool outputOpen = true;
  int status = -1;
  for (;;) {
    const pid_t ended = ::waitpid(pid, &status, WNOHANG | WUNTRACED);
    if (ended == pid && WIFSTOPPED(status)) {
      // Stopped (at Ctrl-Z, or a program that stops itself): this program stops with it,
      // and its group goes on when the user continues this one.
      stopSent_ = false;
      raw.Restore();
      ::raise(SIGTSTP);
      raw.Raw();
      ::kill(-pid, SIGCONT);
      continue;
    }
    if (ended == pid || (ended < 0 && errno != EINTR)) break;
    const short masterEvents = static_cast<short>(POLLIN | (typed_.empty() ? 0 : POLLOUT));
    pollfd fds[4] = {{inputOpen ? kInFd : -1, POLLIN, 0},
                     {outputOpen ? master_ : -1, masterEvents, 0},
                     {pidFd, POLLIN, 0},
                     {terminal::WakeFd(), POLLIN, 0}};
    // (The end of the child wakes the poll; its stop does not.)
    const int ready = ::poll(fds, 4, pidFd >= 0 && outputOpen && !stopSent_ ? -1 : kExitPollMs);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (fds[0].revents) inputOpen = ReadTyped();
    if (fds[1].revents & POLLOUT) WriteTyped();
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) outputOpen = PassOutput(screen) >= 0;
    if (fds[3].revents) {
      terminal::DrainWake();
      FollowWindowSize(screen);
    }
  }
  // What the child wrote just before it ended: until no process holds its terminal, or
  // nothing more comes for a moment, or for a second at the most (a program it left
  // running may hold it).
  const auto lastOutputEnd = std::chrono::steady_clock::now() + kMostLastOutput;
  while (outputOpen && std::chrono::steady_clock::now() < lastOutputEnd) {
    pollfd output{master_, POLLIN, 0};
    if (::poll(&output, 1, kLastOutputMs) <= 0) break;
    outputOpen = PassOutput(screen) >= 0;
  }
  // Nothing holds the child's terminal once its output is closed: what it holds unread no
  // process can read any more. (A program left running that holds it keeps its input.)
  unread_ = outputOpen ? std::string() : UnreadInput(name_);
  unread_ += typed_;
  typed_.clear();
  if (pidFd >= 0) ::close(pidFd);
  return status;
}

// Passes on what is there, up to kMostOutputReads buffers: the number of bytes, 0 when
// nothing was there, -1 once no process holds the child's terminal any more. (A writer
// that keeps up with the reading would otherwise hold it here for good: the child's end
// and the last output's bound are seen between two calls.)
int ChildTerminal::PassOutput(ChildScreen& screen) {
  char buffer[16384];
  int total = 0;
  for (int reads = 0; reads < kMostOutputReads; ++reads) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return total;
    if (n <= 0) return -1;
    WriteOut(buffer, static_cast<std::size_t>(n));
    screen.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    total += static_cast<int>(n);
  }
  return total;
}

// Takes what was typed; false once the real terminal gives nothing more (hung up).
bool ChildTerminal::ReadTyped() {
  char buffer[4096];
  const ssize_t n = ::read(kInFd, buffer, sizeof buffer);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  const int suspend = OwnSuspendKey();
  for (ssize_t i = 0; i < n; ++i) {
    if (static_cast<unsigned char>(buffer[i]) == suspend) {
      stopSent_ = ::kill(-pid_, SIGSTOP) == 0;
    } else if (typed_.size() < kMostTyped) {
      typed_ += buffer[i];
    }
  }
  WriteTyped();
  return true;
}

// The suspend key (Ctrl-Z) of the child's terminal while the child's own group is in the
// foreground there, or -1. That group is the one the kernel does not stop at the key: no
// process of its session is the parent of one in it (the child's parent, this program, is
// in another). The relay stops it instead; a group the child started in its session stops
// at the key by itself.
int ChildTerminal::OwnSuspendKey() const {
  termios settings{};
  if (::tcgetpgrp(master_) != pid_ || ::tcgetattr(master_, &settings) != 0 || !(settings.c_lflag & ISIG)) return -1;
  const cc_t key = settings.c_cc[VSUSP];
  return key == _POSIX_VDISABLE ? -1 : key;
}

void ChildTerminal::WriteTyped() {
  while (!typed_.empty()) {
    const ssize_t written = ::write(master_, typed_.data(), typed_.size());
    if (written <= 0) return;
    typed_.erase(0, static_cast<std::size_t>(written));
  }
}

void ChildTerminal::FollowWindowSize(ChildScreen& screen) {
  winsize size{};
  if (::ioctl(kOutFd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  // What the child wrote for the old size is read for it first (as much as PassOutput takes
  // at one go).
  PassOutput(screen);
  ::ioctl(master_, TIOCSWINSZ, &size);
  screen.Resize(size.ws_row, size.ws_col);
}

}  // namespace platform
