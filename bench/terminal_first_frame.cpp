// Time from starting `dosutil --keys` on a fresh pseudo-terminal (80 x 25) to the first
// complete frame arriving: its last cell, the frame's bottom-right corner, has been read.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Returns the milliseconds, or -1 when output stops before both markers were seen: two seconds
// pass without a byte, or the read ends or fails, as it does once a child whose exec failed has
// exited with 127.
double OneRun() {
  int master = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  // Taken before the fork, so process creation and exec count towards the time.
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    execl(DOSUTIL_BINARY, DOSUTIL_BINARY, "--keys", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string output;
  const std::string kLastCell = "\xe2\x95\x9d";  // bottom-right corner of the frame
  double ms = -1;
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 2000) <= 0) break;
    char buffer[8192];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    // Gathered over all reads because a marker, even the three bytes of the corner, can be split
    // between two of them.
    output.append(buffer, static_cast<std::size_t>(n));
    if (output.find("Press Esc twice") != std::string::npos && output.find(kLastCell) != std::string::npos) {
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      break;
    }
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(master);
  return ms;
}

}  // namespace

int main() {
  std::vector<double> times;
  for (int i = 0; i < 20; ++i) {
    const double ms = OneRun();
    if (ms < 0) {
      std::fprintf(stderr, "no complete frame arrived\n");
      return 1;
    }
    times.push_back(ms);
  }
  // The figures below need sorted times: with 20 runs the median is times[10], the upper of the
  // two middle values.
  std::sort(times.begin(), times.end());
  std::printf("start to first complete frame over %zu runs: median %.1f ms, min %.1f ms, max %.1f ms\n",
              times.size(), times[times.size() / 2], times.front(), times.back());
  return 0;
}
