/*
 * Starts a program in a forked child that moves into its own mount namespace, makes the given
 * directories read-only there and then execs. A close-on-exec pipe joins the two processes: a
 * failing child sends one letter through it, while a successful exec closes it without a byte, so
 * the parent's single read tells the outcomes apart.
 */
#include "platform/interp/ReadOnlyMounts.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

bool namespacesAllowed = true;

// What the child reports through its pipe before it execs; nothing means it did exec.
enum Report : char { kReportNoNamespace = 'N', kReportCannotStart = 'S' };

bool WriteText(const char* path, const char* text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const auto size = static_cast<ssize_t>(std::strlen(text));
  // The kernel takes a uid or gid map in one write only, so the text goes in a single call and a
  // short write counts as failure.
  const bool ok = ::write(fd, text, static_cast<std::size_t>(size)) == size;
  ::close(fd);
  return ok;
}

// The flags a read-only remount must keep (a user namespace may not drop them).
unsigned long KeptFlags(const char* dir) {
  struct statvfs info {};
  if (statvfs(dir, &info) != 0) return 0;
  unsigned long flags = 0;
  // A directory on a nosuid,nodev mount must be remounted with both flags repeated; with one left
  // out, the kernel would refuse the remount inside a user namespace.
  if (info.f_flag & ST_NOSUID) flags |= MS_NOSUID;
  if (info.f_flag & ST_NODEV) flags |= MS_NODEV;
  if (info.f_flag & ST_NOEXEC) flags |= MS_NOEXEC;
  if (info.f_flag & ST_NOATIME) flags |= MS_NOATIME;
  if (info.f_flag & ST_NODIRATIME) flags |= MS_NODIRATIME;
  if (info.f_flag & ST_RELATIME) flags |= MS_RELATIME;
  return flags;
}

// In the child: the namespaces and the read-only binds. Texts are made before the fork.
bool Confine(const ConfinedStart& start, const char* uidMap, const char* gidMap) {
  if (unshare(CLONE_NEWNS) != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    // An unprivileged process may write gid_map only after setgroups has been denied, so this
    // comes before the maps.
    WriteText("/proc/self/setgroups", "deny");
    if (!WriteText("/proc/self/uid_map", uidMap) || !WriteText("/proc/self/gid_map", gidMap)) return false;
  }
  // Where the root mount is shared, the binds below could otherwise spread to other namespaces.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  for (const std::string& dir : start.readOnlyDirs) {
    const char* path = dir.c_str();
    if (mount(path, path, nullptr, MS_BIND | MS_REC, nullptr) != 0) return false;
    // A bind ignores MS_RDONLY when it is first made, so read-only takes this second, remounting
    // call.
    if (mount(nullptr, path, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | KeptFlags(path), nullptr) != 0) return false;
  }
  return true;
}

[[noreturn]] void ChildFails(int pipeFd, Report report) {
  const char byte = report;
  [[maybe_unused]] const ssize_t n = ::write(pipeFd, &byte, 1);
  // _exit skips the exit handlers and buffered output inherited from the parent, which must not
  // run twice.
  _exit(127);
}

// In the child: a session of its own with the terminal as its controlling terminal and
// its standard input, output and error.
bool TakeTerminal(const char* name) {
  if (setsid() < 0) return false;
  // After setsid the session has no controlling terminal; opening one without O_NOCTTY makes it
  // that.
  const int fd = open(name, O_RDWR);
  if (fd < 0) return false;
  for (int target = 0; target <= 2; ++target) {
    if (fd != target && dup2(fd, target) < 0) return false;
  }
  if (fd > 2) close(fd);
  return true;
}

[[noreturn]] void RunChild(const ConfinedStart& start, int pipeFd, const char* uidMap, const char* gidMap) {
  for (int i = 0; i < start.defaultSignalCount; ++i) signal(start.defaultSignals[i], SIG_DFL);
  for (int sig : {SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
  if (!Confine(start, uidMap, gidMap)) ChildFails(pipeFd, kReportNoNamespace);
  if (!start.workingDir.empty() && chdir(start.workingDir.c_str()) != 0) ChildFails(pipeFd, kReportCannotStart);
  if (!start.terminal.empty() && !TakeTerminal(start.terminal.c_str())) ChildFails(pipeFd, kReportCannotStart);
  if (start.keepFd >= 0) fcntl(start.keepFd, F_SETFD, 0);
  // A blocked-signal mask survives both fork and exec, so it is emptied here, once the handlers
  // above are back at their defaults.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(start.program.c_str(), start.argv, start.envp);
  ChildFails(pipeFd, kReportCannotStart);
}

}  // namespace

void AllowMountNamespaces(bool allow) { namespacesAllowed = allow; }

ConfinedResult StartConfined(const ConfinedStart& start, pid_t& pid) {
  if (!namespacesAllowed) return ConfinedResult::kNoNamespace;
  // Maps the one id to itself, as in "1000 1000 1", and is read before unshare, because an
  // unmapped id reads differently inside the new namespace.
  const std::string uidMap = std::to_string(geteuid()) + " " + std::to_string(geteuid()) + " 1";
  const std::string gidMap = std::to_string(getegid()) + " " + std::to_string(getegid()) + " 1";
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return ConfinedResult::kFailed;
  pid = fork();
  if (pid < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return ConfinedResult::kFailed;
  }
  if (pid == 0) {
    ::close(report[0]);
    RunChild(start, report[1], uidMap.c_str(), gidMap.c_str());
  }
  ::close(report[1]);
  // The parent's own write end has to be closed by now, or this read would never see the end of
  // the pipe.
  char byte = 0;
  ssize_t n;
  while ((n = ::read(report[0], &byte, 1)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n <= 0) return ConfinedResult::kStarted;  // the exec closed the pipe
  // A child that reported is about to exit; it is reaped here, so the caller must not wait for pid
  // after a result other than kStarted.
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return byte == kReportNoNamespace ? ConfinedResult::kNoNamespace : ConfinedResult::kFailed;
}

}  // namespace platform
