/*
 * Starts a host program, waits for it and turns the way it ended into one integer. RunChild
 * brackets the run with handing over and taking back the terminal, and picks one of two routes: a
 * terminal of the child's own, whose output is relayed and mirrored into video memory, or this
 * program's terminal with a plain wait. Both routes start the child through Spawn, which uses
 * posix_spawn, or StartConfined when directories must be read-only. The wait status is decoded
 * only once the child has ended, and the terminal is taken back after either route, also when the
 * start failed.
 */
#include "platform/interp/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <string_view>

#include "platform/drives/MediaSlots.h"
#include "platform/drives/MediaStateFile.h"
#include "platform/drives/MediaTitle.h"
#include "platform/interp/ChildScreen.h"
#include "platform/interp/ChildTerminal.h"
#include "platform/interp/ReadOnlyMounts.h"
#include "platform/interp/TypedAhead.h"
#include "platform/pc/Backend.h"
#include "platform/pc/VideoMemory.h"
#include "platform/terminal/TerminalSignals.h"

extern char** environ;

namespace platform {

namespace {

// Signals a child starts with at their default action, whatever this process did with them.
constexpr int kDefaultInChild[] = {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD};

// Without a '=' find gives npos, so the whole text counts as the name.
std::string_view VariableName(std::string_view setting) {
  return setting.substr(0, setting.find('='));
}

// The pointers reach into the strings themselves, so texts must outlive the result and stay
// unchanged while it is in use. The null at the end is what exec needs to find the end of the
// list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// pread leaves the file offset alone, so the program is still read from its start. A file shorter
// than two bytes is no script.
bool IsScript(int fd) {
  char mark[2] = {};
  return pread(fd, mark, sizeof mark, 0) == 2 && mark[0] == '#' && mark[1] == '!';
}

// own: the child's own terminal (ChildTerminal.h), or null for this program's.
int Spawn(const ChildCommand& command, const ChildTerminal* own, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  if (!command.workingDir.empty()) {
    // File actions run before the exec, so a relative program path is looked up from this folder.
    posix_spawn_file_actions_addchdir_np(&actions, command.workingDir.c_str());
  }
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : kDefaultInChild) sigaddset(&defaults, signal);
  // A blocked signal stays blocked across an exec; the empty mask keeps the child from inheriting
  // any block set here.
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &noneBlocked);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (own) {
    // A session of its own, whose controlling terminal is the first it opens: its own.
    flags |= POSIX_SPAWN_SETSID;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, own->Name().c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
  }
  // The signal sets above take effect only through these flags.
  posix_spawnattr_setflags(&attributes, flags);

  std::vector<std::string> args = command.argv;
  std::vector<std::string> env = ChildEnvironment(command.environment);
  std::vector<char*> argp = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  // An open file runs as fexecve runs it, through its descriptor's name in /proc; a script
  // ("#!") keeps the descriptor across the exec, for its interpreter to read it by that name.
  std::string program = command.program;
  if (command.programFd >= 0) {
    program = "/proc/self/fd/" + std::to_string(command.programFd);
    if (IsScript(command.programFd)) posix_spawn_file_actions_adddup2(&actions, command.programFd, command.programFd);
  }
  int error = 0;
  if (command.readOnlyDirs.empty()) {
    // posix_spawn returns a positive error number, which cannot be mistaken for the negative
    // kChildNotConfined.
    error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argp.data(), envp.data());
  } else {
    ConfinedStart start;
    start.program = program;
    start.keepFd = command.programFd >= 0 && IsScript(command.programFd) ? command.programFd : -1;
    start.workingDir = command.workingDir;
    if (own) start.terminal = own->Name();
    start.readOnlyDirs = command.readOnlyDirs;
    start.argv = argp.data();
    start.envp = envp.data();
    start.defaultSignals = kDefaultInChild;
    start.defaultSignalCount = static_cast<int>(std::size(kDefaultInChild));
    const ConfinedResult result = StartConfined(start, pid);
    error = result == ConfinedResult::kStarted ? 0 : result == ConfinedResult::kNoNamespace ? kChildNotConfined : -1;
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

// An exit with 3 gives 3; an end by SIGKILL (9) gives 128 + 9 = 137.
int ExitStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int WaitFor(pid_t pid) {
  int status = 0;
  // A signal handled here can interrupt the wait while the child still runs, so EINTR waits again.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return ExitStatus(status);
}

// The child on a terminal of its own, its output read into video memory on the way.
int RunOnOwnTerminal(const ChildCommand& command, ChildTerminal& own, terminal::ChildWatch& watch) {
  pid_t pid = 0;
  const int error = Spawn(command, &own, pid);
  if (error != 0) return error == kChildNotConfined ? kChildNotConfined : -1;
  watch.Started(pid);
  // Built before any output is relayed, since it copies video memory and the cursor as the child
  // finds them.
  ChildScreen screen(Video(), own.rows(), own.cols());
  const int status = own.RelayUntilEnd(pid, screen);
  screen.Show(Video());
  KeepTypedKeys(own.Unread());
  // The relay gives a raw wait status, or -1 if it got none, which must not be decoded.
  return status == -1 ? -1 : ExitStatus(status);
}

}  // namespace

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view name = VariableName(*entry);
    bool replaced = false;
    // Whole names are compared: a setting "PATH=/x" drops "PATH=/bin" but keeps "PATHEXT=1".
    for (const std::string& setting : settings) replaced = replaced || VariableName(setting) == name;
    if (!replaced) env.emplace_back(*entry);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

int RunChild(const ChildCommand& command) {
  // Returns before the terminal is handed over, so there is nothing to take back.
  if (command.argv.empty()) return -1;
  HandOverTerminal();
  int status = -1;
  ChildTerminal own;
  // If the own terminal cannot be opened, the child still runs, on this program's.
  if (ChildOutputOnScreen() && own.Open()) {
    terminal::ChildWatch watch;
    status = RunOnOwnTerminal(command, own, watch);
  } else {
    terminal::ChildWatch watch;
    pid_t pid = 0;
    const int error = Spawn(command, nullptr, pid);
    if (error == 0) {
      watch.Started(pid);
      status = WaitFor(pid);
    } else if (error == kChildNotConfined) {
      status = kChildNotConfined;
    }
  }
  TakeBackTerminal();
  // A program may have swapped diskettes (DISKCOPY with one drive): the drives follow.
  if (drives::FollowMediaState()) SetTerminalTitle(drives::MediaTitle());
  return status;
}

}  // namespace platform
