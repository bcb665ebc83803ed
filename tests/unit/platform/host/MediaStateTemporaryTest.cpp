// The media state file the module shares with its programs: made as
// "dosutil-media-PID-XXXXXX" in $TMPDIR, removed when an ending signal ends the module (on a
// terminal or run headless), and what a killed run left removed by the next one, while a
// living run's file and anything that only looks like one stay.

#include "platform/host/MediaStateTemporary.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal/TerminalSignals.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

extern "C" char** environ;

// A process number that was in use and is now free: a child that ended and was reaped.
pid_t GonePid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

// A child that runs until killed.
class LivingChild {
 public:
  LivingChild() : pid_(fork()) {
    if (pid_ == 0) {
      alarm(30);
      for (;;) pause();
    }
  }
  ~LivingChild() {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
};

std::string MediaName(pid_t pid) { return "dosutil-media-" + std::to_string(pid) + "-a1B2c3"; }

void Touch(const fs::path& path, std::chrono::hours age) {
  std::ofstream(path) << "B=1\n";
  fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

std::vector<std::string> MediaFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with("dosutil-media-")) names.push_back(entry.path().filename());
  return names;
}

TEST(MediaStateTemporary, ADeadRunsFileIsRemovedAndALivingRunsStays) {
  const testsupport::ScratchDir scratch;
  const LivingChild living;
  const std::string dead = MediaName(GonePid()), alive = MediaName(living.pid()), own = MediaName(getpid());
  for (const std::string& name : {dead, alive, own}) scratch.Write(name, "B=2\n");
  scratch.Write("beside.txt", "kept\n");
  platform::RemoveLeftMediaFiles(scratch.path());
  EXPECT_FALSE(fs::exists(scratch / dead));
  EXPECT_TRUE(fs::exists(scratch / alive));
  EXPECT_TRUE(fs::exists(scratch / own));
  EXPECT_EQ(scratch.Read("beside.txt"), "kept\n");
}

// Entries whose maker is gone but that are not a media file of this user.
TEST(MediaStateTemporary, LookAlikesStay) {
  const testsupport::ScratchDir scratch;
  const std::string pid = std::to_string(GonePid());
  const std::vector<std::string> names = {
      "dosutil-medium-" + pid + "-a1B2c3",     // another prefix
      "dosutil-media-" + pid + "-a1B2c",       // five letters
      "dosutil-media-" + pid + "-a1B2c3d",     // seven letters
      "dosutil-media-" + pid + "-a1B2c.",      // not a letter
      "dosutil-media-0" + pid + "-a1B2c3",     // a leading zero
      "dosutil-media-" + pid + "x-a1B2c3",     // not a number
      "dosutil-media-99999999999-a1B2c3",      // beyond any process number
      "x-dosutil-media-" + pid + "-a1B2c3",
  };
  for (const std::string& name : names) scratch.Write(name, "B=2\n");
  scratch.Write("target", "B=2\n");
  const std::string link = "dosutil-media-" + pid + "-LiNk00", folder = "dosutil-media-" + pid + "-F0lder";
  fs::create_symlink(scratch / "target", scratch / link);
  scratch.MakeDir(folder);
  platform::RemoveLeftMediaFiles(scratch.path());
  for (const std::string& name : names) EXPECT_TRUE(fs::exists(scratch / name)) << name;
  EXPECT_TRUE(fs::is_symlink(scratch / link));
  EXPECT_TRUE(fs::exists(scratch / "target"));
  EXPECT_TRUE(fs::is_directory(scratch / folder));
}

TEST(MediaStateTemporary, AnotherUsersFileStays) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const testsupport::ScratchDir scratch;
  const std::string name = MediaName(GonePid());
  scratch.Write(name, "B=2\n");
  ASSERT_EQ(chown((scratch / name).c_str(), 65534, 65534), 0);
  platform::RemoveLeftMediaFiles(scratch.path());
  EXPECT_TRUE(fs::exists(scratch / name));
}

// The form without a process number: removed once untouched for more than a day.
TEST(MediaStateTemporary, AnEarlierFormFileGoesOnlyWhenOld) {
  const testsupport::ScratchDir scratch;
  Touch(scratch / "dosutil-media-oLd123", std::chrono::hours(25));
  Touch(scratch / "dosutil-media-neW123", std::chrono::hours(23));
  Touch(scratch / "dosutil-mediaX-oLd12", std::chrono::hours(25));
  platform::RemoveLeftMediaFiles(scratch.path());
  EXPECT_FALSE(fs::exists(scratch / "dosutil-media-oLd123"));
  EXPECT_TRUE(fs::exists(scratch / "dosutil-media-neW123"));
  EXPECT_TRUE(fs::exists(scratch / "dosutil-mediaX-oLd12"));
}

// In a child of its own (the file is made once a process): the file is named with the
// process, made after the sweep, and gone once an ending signal has ended the process.
TEST(MediaStateTemporary, MadeAfterTheSweepAndRemovedByAnEndingSignal) {
  const testsupport::ScratchDir scratch;
  const std::string dead = MediaName(GonePid());
  scratch.Write(dead, "B=2\n");
  const std::string report = scratch / "made";
  EXPECT_EXIT(
      {
        alarm(15);
        setenv("TMPDIR", scratch.path().c_str(), 1);
        platform::terminal::InstallSignalHandlers();
        const std::string path = platform::MakeMediaStateTemporary();
        struct stat info {};
        const bool fresh = stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0777) == 0600 &&
                           info.st_size == 0 && !fs::exists(dead);
        std::ofstream(report) << path << (fresh ? " fresh" : " stale") << " " << getpid();
        raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  std::ifstream in(report);
  std::string path, state, pid;
  in >> path >> state >> pid;
  EXPECT_TRUE(std::regex_match(path, std::regex(scratch.path() + "/dosutil-media-" + pid + "-[A-Za-z0-9]{6}"))) << path;
  EXPECT_EQ(state, "fresh");
  EXPECT_EQ(MediaFilesIn(scratch.path()), std::vector<std::string>{});
}

// The same at a normal exit; a child that ends by exit does not take its parent's file.
TEST(MediaStateTemporary, RemovedAtExitByItsMakerOnly) {
  const testsupport::ScratchDir scratch;
  const std::string report = scratch / "made";
  EXPECT_EXIT(
      {
        setenv("TMPDIR", scratch.path().c_str(), 1);
        const std::string path = platform::MakeMediaStateTemporary();
        const pid_t child = fork();
        if (child == 0) std::exit(0);
        int status = 0;
        waitpid(child, &status, 0);
        std::ofstream(report) << (fs::exists(path) ? "kept" : "lost");
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(scratch.Read("made"), "kept");
  EXPECT_EQ(MediaFilesIn(scratch.path()), std::vector<std::string>{});
}

// The program started with the environment given (and the rest of this process's but for
// TMPDIR and DOSUTIL_*); its process number.
pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env = extraEnv;
  for (char** e = environ; *e; ++e)
    if (!std::string(*e).starts_with("TMPDIR=") && !std::string(*e).starts_with("DOSUTIL_")) env.emplace_back(*e);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

// Waits up to 10 s for the condition; whether it came.
template <typename Condition>
bool WithinTenSeconds(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The program run headless (as the script tests and the tools run it) with a drive of two
// media, on a script that keeps it polling: TERM, INT or HUP mid-run ends it by that signal,
// and the media file it made is gone with it.
TEST(MediaStateTemporary, AHeadlessRunEndedByASignalLeavesNoMediaFile) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    const testsupport::ScratchDir scratch;
    scratch.MakeDir("tmp");
    scratch.MakeDir("c");
    scratch.Write("script", "idle 100000\n");
    const pid_t pid = Start({DOSUTIL_BINARY, "--drive", "C=" + (scratch / "c"), "--drive", "A=-|-", "--", DOSUTIL_LAUNCH_TAG},
                            {"TMPDIR=" + (scratch / "tmp"), "DOSUTIL_HEADLESS=" + (scratch / "script")});
    ASSERT_GT(pid, 0) << "the program could not be started";
    const std::string ownPrefix = "dosutil-media-" + std::to_string(pid) + "-";
    const bool made = WithinTenSeconds([&] {
      const std::vector<std::string> names = MediaFilesIn(scratch / "tmp");
      return names.size() == 1 && names[0].starts_with(ownPrefix);
    });
    EXPECT_TRUE(made) << "the program made no media file of its own within 10 s";
    kill(pid, sig);
    int status = 0;
    if (!WithinTenSeconds([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the program did not end within 10 s of the signal";
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
    EXPECT_EQ(MediaFilesIn(scratch / "tmp"), std::vector<std::string>{});
  }
}

}  // namespace
