// A file written whole: the new text replaces the old at once, a failed write leaves the old
// file as it was, and no new file stays behind either way; one left by a killed writer is
// removed by the next write of its name. And the user's XDG folders.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "platform/drives/UserFolders.h"
#include "platform/drives/WholeFile.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::drives::WriteWholeFile;

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(WholeFile, ReplacesTheTextAndKeepsTheFilesPermissions) {
  testsupport::ScratchDir scratch;
  scratch.Write("state", "old text that is longer than the new one\n");
  scratch.Write("beside", "untouched\n");
  ASSERT_EQ(chmod((scratch / "state").c_str(), 0640), 0);
  EXPECT_EQ(WriteWholeFile(scratch / "state", "new\n", 0600), 0);
  EXPECT_EQ(scratch.Read("state"), "new\n");
  EXPECT_EQ(ModeOf(scratch / "state"), 0640u);
  EXPECT_EQ(scratch.Read("beside"), "untouched\n");
  EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::string>{"beside", "state"}));
}

TEST(WholeFile, AFileMadeAnewGetsTheModeAskedFor) {
  testsupport::ScratchDir scratch;
  const mode_t mask = umask(022);
  EXPECT_EQ(WriteWholeFile(scratch / "fresh", "", 0666), 0);
  umask(mask);
  EXPECT_EQ(ModeOf(scratch / "fresh"), 0644u);
  EXPECT_EQ(scratch.Read("fresh"), "");
  EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::string>{"fresh"}));
}

TEST(WholeFile, AWriteThatCannotBeMadeLeavesWhatWasThere) {
  testsupport::ScratchDir scratch;
  scratch.Write("folder/inside", "kept\n");
  struct Case {
    std::string path;
    int error;
  };
  const Case cases[] = {
      {scratch / "gone/state", ENOENT},  // its folder is not there
      {scratch / "folder", EISDIR},       // the name is a folder's
      {scratch / "folder/", EINVAL},      // no file named
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteWholeFile(c.path, "new\n", 0600), c.error) << c.path;
    EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::string>{"folder"})) << c.path;
    EXPECT_EQ(NamesIn(scratch / "folder"), (std::set<std::string>{"inside"})) << c.path;
    EXPECT_EQ(scratch.Read("folder/inside"), "kept\n") << c.path;
  }
}

constexpr rlim_t kSizeLimit = 4096;

// Exits 0 when a write stopped partway by the file-size limit fails with EFBIG.
[[noreturn]] void WritePastTheSizeLimit(const std::string& path) {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{kSizeLimit, kSizeLimit};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(3);
  std::_Exit(WriteWholeFile(path, std::string(2 * kSizeLimit, 'x'), 0600) == EFBIG ? 0 : 1);
}

TEST(WholeFile, AWriteThatFailsPartwayLeavesTheOldFileAndNoOther) {
  testsupport::ScratchDir scratch;
  scratch.Write("state", "A=1\n");
  EXPECT_EXIT(WritePastTheSizeLimit(scratch / "state"), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(scratch.Read("state"), "A=1\n");
  EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::string>{"state"}));
}

// A process number that no process has: a child's, once it has ended.
pid_t GonePid() {
  const pid_t pid = fork();
  if (pid == 0) std::_Exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// A child that waits until it is killed, killed when the object ends.
class LivingChild {
 public:
  LivingChild() : pid_(fork()) {
    if (pid_ == 0) {
      for (int second = 0; second < 60; ++second) sleep(1);
      std::_Exit(0);
    }
  }
  ~LivingChild() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  LivingChild(const LivingChild&) = delete;
  LivingChild& operator=(const LivingChild&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
};

std::string Hidden(const std::string& name, pid_t pid, const std::string& digits) {
  return "." + name + "." + std::to_string(pid) + "." + digits;
}

TEST(WholeFile, TheNextWriteRemovesTheNewFilesOfGoneWritersOfThatNameOnly) {
  testsupport::ScratchDir scratch;
  const LivingChild living;
  const pid_t gone = GonePid();
  enum Kind { kFile, kFileOfTwoHoursAgo, kLinkToTarget, kFolder };
  struct Case {
    std::string entry;
    Kind kind;
    bool stays;
  };
  const Case cases[] = {
      {Hidden("state", gone, "0123abcd"), kFile, false},               // its writer is gone
      {Hidden("state", living.pid(), "0123abcd"), kFile, true},        // its writer is alive
      {Hidden("state", getpid(), "0123abcd"), kFile, true},            // this process's own
      {Hidden("other", gone, "0123abcd"), kFile, true},                // another file's
      {Hidden("state", gone, "89abcdef"), kLinkToTarget, true},        // a link: neither it nor its target
      {Hidden("state", gone, "fedcba98"), kFolder, true},              // not a file
      {Hidden("state", gone, "0123abc"), kFile, true},                 // not of the form: 7 digits
      {Hidden("state", gone, "0123ABCD"), kFile, true},                // nor capitals
      {"state." + std::to_string(gone) + ".0123abcd", kFile, true},    // nor shown
      {".state.0123456789abc", kFileOfTwoHoursAgo, false},             // earlier form, long untouched
      {".state.0123456789abd", kFile, true},                           // earlier form, just written
      {".other.0123456789abc", kFileOfTwoHoursAgo, true},              // earlier form, another file's
      {".state.0123456789ab", kFileOfTwoHoursAgo, true},               // not of it: 12 digits
  };
  scratch.Write("state", "old\n");
  scratch.Write("target", "target\n");
  std::set<std::string> staying{"state", "target"};
  for (const Case& c : cases) {
    const std::string path = scratch / c.entry;
    const timespec twoHoursAgo[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
    if (c.kind == kFolder) scratch.MakeDir(c.entry);
    if (c.kind == kFile || c.kind == kFileOfTwoHoursAgo) scratch.Write(c.entry, "left\n");
    const bool made = c.kind == kLinkToTarget ? symlink("target", path.c_str()) == 0
                      : c.kind == kFileOfTwoHoursAgo ? utimensat(AT_FDCWD, path.c_str(), twoHoursAgo, 0) == 0
                                                     : fs::exists(fs::symlink_status(path));
    ASSERT_TRUE(made) << c.entry;
    if (c.stays) staying.insert(c.entry);
  }
  EXPECT_EQ(WriteWholeFile(scratch / "state", "new\n", 0600), 0);
  EXPECT_EQ(scratch.Read("state"), "new\n");
  EXPECT_EQ(NamesIn(scratch.path()), staying);
  EXPECT_EQ(scratch.Read("target"), "target\n");
  EXPECT_TRUE(fs::is_symlink(scratch / Hidden("state", gone, "89abcdef")));
  EXPECT_EQ(scratch.Read(Hidden("state", living.pid(), "0123abcd")), "left\n");
}

// Even where it could (root), a write removes no other user's file.
TEST(WholeFile, ANewFileOfAnotherUserStays) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  testsupport::ScratchDir scratch;
  const std::string others = Hidden("state", GonePid(), "0123abcd"), ours = Hidden("state", GonePid(), "4567abcd");
  scratch.Write(others, "left\n");
  scratch.Write(ours, "left\n");
  ASSERT_EQ(chown((scratch / others).c_str(), 65534, 65534), 0);
  EXPECT_EQ(WriteWholeFile(scratch / "state", "new\n", 0600), 0);
  EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::string>{"state", others}));
  EXPECT_EQ(scratch.Read(others), "left\n");
}

// A host name holds 255 bytes: the new files of a long name carry its first 234 (the earlier
// form its first 240), and are still found.
TEST(WholeFile, TheNewFilesOfALongNameAreFoundByItsCutName) {
  testsupport::ScratchDir scratch;
  const std::string name(250, 'n');
  const std::string leftByGone = Hidden(name.substr(0, 234), GonePid(), "0123abcd"),
                    earlier = "." + name.substr(0, 240) + ".0123456789abc";
  ASSERT_EQ(earlier.size(), 255u);
  scratch.Write(leftByGone, "left\n");
  scratch.Write(earlier, "left\n");
  const timespec twoHoursAgo[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (scratch / earlier).c_str(), twoHoursAgo, 0), 0);
  EXPECT_EQ(WriteWholeFile(scratch / name, "new\n", 0600), 0);
  EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::string>{name}));
}

// The name of the new file of name the process pid has in folder, or "" while it has none.
std::string NewFileOf(const std::string& folder, const std::string& name, pid_t pid) {
  const std::string stem = "." + name + "." + std::to_string(pid) + ".";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string found = entry.path().filename().string();
    if (found.starts_with(stem)) return found;
  }
  return "";
}

// A child writing path again and again, killed with SIGKILL once its new file is there. The
// name of the new file left behind, or "" when the kill came between two writes.
std::string KillAWriterPartway(const std::string& folder, const std::string& name, const std::string& text) {
  const pid_t writer = fork();
  if (writer == 0) {
    for (int write = 0; write < 200; ++write) WriteWholeFile(folder + "/" + name, text, 0600);
    std::_Exit(0);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (NewFileOf(folder, name, writer).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  kill(writer, SIGKILL);
  int status = 0;
  waitpid(writer, &status, 0);
  return WIFSIGNALED(status) ? NewFileOf(folder, name, writer) : "";
}

TEST(WholeFile, AWriterKilledPartwayLeavesNothingOnceTheNameIsWrittenAgain) {
  testsupport::ScratchDir scratch;
  scratch.Write("state", "old\n");
  const std::string text(8 << 20, 'x');
  std::string left;
  for (int attempt = 0; attempt < 5 && left.empty(); ++attempt) left = KillAWriterPartway(scratch.path(), "state", text);
  ASSERT_FALSE(left.empty()) << "no writer was killed with its new file there in 5 attempts";
  EXPECT_TRUE(std::regex_match(left, std::regex(R"(\.state\.[1-9][0-9]*\.[0-9a-f]{8})"))) << left;
  EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::string>{"state", left}));
  const std::string before = scratch.Read("state");
  EXPECT_TRUE(before == "old\n" || before == text) << "a file of " << before.size() << " bytes";
  EXPECT_EQ(WriteWholeFile(scratch / "state", "new\n", 0600), 0);
  EXPECT_EQ(scratch.Read("state"), "new\n");
  EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::string>{"state"}));
}

}  // namespace

namespace {

using platform::drives::UserFolder;
using platform::drives::UserFolderPath;

// The XDG variable when it is an absolute path, else HOME's folder, else nothing.
TEST(UserFolders, TheVariableElseTheFolderUnderHome) {
  const std::string savedHome = std::getenv("HOME"), savedData = std::getenv("XDG_DATA_HOME"),
                    savedState = std::getenv("XDG_STATE_HOME");
  struct Case {
    const char* home;
    const char* own;  // nullptr: not set
    std::string data, state;
  };
  const Case cases[] = {
      {"/h", "/x/own", "/x/own", "/x/own"},
      {"/h", nullptr, "/h/.local/share", "/h/.local/state"},
      {"/h", "relative", "/h/.local/share", "/h/.local/state"},
      {"/h", "", "/h/.local/share", "/h/.local/state"},
      {"relative", nullptr, "", ""},
  };
  for (const Case& c : cases) {
    setenv("HOME", c.home, 1);
    for (const char* variable : {"XDG_DATA_HOME", "XDG_STATE_HOME"}) {
      if (c.own) setenv(variable, c.own, 1); else unsetenv(variable);
    }
    EXPECT_EQ(UserFolderPath(UserFolder::kData), c.data) << c.home << " " << (c.own ? c.own : "(unset)");
    EXPECT_EQ(UserFolderPath(UserFolder::kState), c.state) << c.home << " " << (c.own ? c.own : "(unset)");
  }
  setenv("HOME", savedHome.c_str(), 1);
  setenv("XDG_DATA_HOME", savedData.c_str(), 1);
  setenv("XDG_STATE_HOME", savedState.c_str(), 1);
}

}  // namespace
