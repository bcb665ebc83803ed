#pragma once
// The module started on a fresh 80 x 25 pseudo-terminal over a scratch drive C: whose
// home directory holds a CONFIG.IFO, for the main-menu benchmarks.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace benchpty {

// A scratch drive C: with C:\HOME\CONFIG.IFO; removed at the end.
class ScratchDrive {
 public:
  ScratchDrive() {
    char pattern[] = "/tmp/dosutil-bench-XXXXXX";
    root_ = mkdtemp(pattern);
    std::filesystem::create_directories(root_ + "/C/HOME");
    std::ofstream(root_ + "/C/HOME/CONFIG.IFO") << "\"C:\",\"HOME\",\"COLOR\",\"0\"\r\n";
  }
  ~ScratchDrive() { std::filesystem::remove_all(root_); }
  std::string Drive() const { return "C=" + root_ + "/C"; }
  std::string Home() const { return root_ + "/C/HOME"; }

 private:
  std::string root_;
};

class ModuleOnPty {
 public:
  explicit ModuleOnPty(const ScratchDrive& drive) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    const std::string driveOption = drive.Drive(), home = drive.Home();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      if (chdir(home.c_str()) != 0) _exit(126);
      execl(DOSUTIL_BINARY, DOSUTIL_BINARY, "--drive", driveOption.c_str(), "--cwd", "C:\\HOME", "--", "ZU",
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~ModuleOnPty() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    close(master_);
  }

  // Reads what arrives within timeoutMs of the last byte; false when nothing came at all.
  bool ReadFor(int timeoutMs, std::string& out) {
    bool any = false;
    for (;;) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, timeoutMs) <= 0) return any;
      char buffer[8192];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return any;
      out.append(buffer, static_cast<std::size_t>(n));
      any = true;
    }
  }

  // Reads until the main menu is complete on the screen; false after 5 s without it.
  bool ReadUntilMainMenu(std::string& out) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      char buffer[8192];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return false;
      out.append(buffer, static_cast<std::size_t>(n));
      if (MainMenuComplete(out)) return true;
    }
    return false;
  }

  void Send(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) < 0) std::perror("write");
  }
  pid_t pid() const { return pid_; }

  // Every text of the menu and banner, and the 1,400 backdrop cells the boxes leave.
  static bool MainMenuComplete(const std::string& out) {
    static const std::string kShade = "\xe2\x96\x91";
    if (out.find("Utility Module.") == std::string::npos || out.find("Quit") == std::string::npos ||
        out.find("Update Directory Tree.") == std::string::npos)
      return false;
    std::size_t shades = 0;
    for (std::size_t at = out.find(kShade); at != std::string::npos; at = out.find(kShade, at + kShade.size()))
      ++shades;
    return shades >= 1400;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
};

}  // namespace benchpty
