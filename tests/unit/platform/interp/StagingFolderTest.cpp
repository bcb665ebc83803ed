// Staging folders left by a program killed outright: the next folder made in the same place
// removes them, and nothing else, not a living program's folder nor one that only looks like
// a staging folder.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/interp/StagingFolder.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::StagingFolder;

class StagingSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.MakeDir("run");
    setenv("XDG_RUNTIME_DIR", (scratch / "run").c_str(), 1);
  }
  std::string Run(const std::string& name) const { return scratch / ("run/" + name); }

  testsupport::ScratchDir scratch;
};

// A child that makes a staging folder with a file, a folder and a link to a file outside it,
// says its path on the pipe and waits until the pipe's other end closes. With killed, it
// ends at once without removing anything, as kill -9 would leave it.
struct StagingChild {
  pid_t pid = -1;
  std::string folder;
  int hold = -1;  // the parent's end: closing it lets the child go

  StagingChild(const std::string& outside, bool killed) {
    int toParent[2], toChild[2];
    if (pipe(toParent) != 0 || pipe(toChild) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(toParent[0]);
      close(toChild[1]);
      {
        StagingFolder staging;
        const std::string path = staging.Path();
        std::ofstream(path + "/COPY.TXT") << "staged";
        fs::create_directory(path + "/SUB");
        fs::create_symlink(outside, path + "/SUB/LINK");
        if (write(toParent[1], path.data(), path.size()) != static_cast<ssize_t>(path.size())) std::_Exit(2);
        close(toParent[1]);
        if (killed) std::_Exit(0);
        char byte;
        while (read(toChild[0], &byte, 1) > 0) {
        }
      }
      std::_Exit(0);
    }
    close(toParent[1]);
    close(toChild[0]);
    hold = toChild[1];
    char buffer[4096];
    ssize_t n;
    while ((n = read(toParent[0], buffer, sizeof buffer)) > 0) folder.append(buffer, static_cast<std::size_t>(n));
    close(toParent[0]);
  }
  // Lets the child go and waits for its end; true when it ended well.
  bool End() {
    if (hold >= 0) close(hold);
    hold = -1;
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

// A process number that names no process: a child's, once it has ended and been waited for.
pid_t GonePid() {
  const pid_t gone = fork();
  if (gone == 0) std::_Exit(0);
  if (gone > 0) waitpid(gone, nullptr, 0);
  return gone;
}

TEST_F(StagingSweep, AKilledProgramsFolderGoesWhenTheNextIsMade) {
  scratch.Write("outside.txt", "not staged");
  StagingChild killed(scratch / "outside.txt", true);
  ASSERT_TRUE(killed.End());
  ASSERT_FALSE(killed.folder.empty());
  ASSERT_TRUE(fs::exists(killed.folder + "/SUB/LINK"));
  StagingFolder next;
  ASSERT_FALSE(next.Path().empty());
  EXPECT_FALSE(fs::exists(fs::symlink_status(killed.folder)));
  EXPECT_EQ(scratch.Read("outside.txt"), "not staged");  // the link was removed, not followed
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch / "run"), {}), 1);  // only the new one
}

TEST_F(StagingSweep, ALivingProgramsFolderStays) {
  scratch.Write("outside.txt", "not staged");
  StagingChild living(scratch / "outside.txt", false);
  ASSERT_FALSE(living.folder.empty());
  {
    StagingFolder next;
    ASSERT_FALSE(next.Path().empty());
    EXPECT_EQ(scratch.Read(living.folder.substr(scratch.path().size() + 1) + "/COPY.TXT"), "staged");
  }
  EXPECT_TRUE(living.End());
  EXPECT_TRUE(fs::is_empty(scratch / "run"));  // each removed its own
}

// A maker whose process number means nothing here (another process namespace) still holds
// its folder's lock: the folder stays while it is held, and goes once it is not.
TEST_F(StagingSweep, AFolderHeldLockedStaysWhateverItsNumber) {
  const std::string name = "dosutil-staged-" + std::to_string(GonePid()) + "-Locked";
  scratch.MakeDir("run/" + name);
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open(Run(name).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) std::_Exit(2);
    close(release[1]);
    if (write(ready[1], "1", 1) != 1) std::_Exit(3);
    char byte;
    while (read(release[0], &byte, 1) > 0) {
    }
    std::_Exit(0);
  }
  ASSERT_GT(holder, 0);
  close(ready[1]);
  close(release[0]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child holding the lock did not start";
  {
    StagingFolder next;
    ASSERT_FALSE(next.Path().empty());
    EXPECT_TRUE(fs::is_directory(Run(name)));
  }
  close(release[1]);
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  StagingFolder after;
  ASSERT_FALSE(after.Path().empty());
  EXPECT_FALSE(fs::exists(Run(name)));
}

// A folder the program left without any permissions is removed with the rest, also by a
// user who cannot pass its permissions by right (root can): the removal runs in a child that
// is user and group 65534, on a tree of theirs.
TEST_F(StagingSweep, AFolderLeftWithoutPermissionsIsRemovedToo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  constexpr uid_t kNobody = 65534;
  scratch.Write("theirs/tree/1/DOCS/locked/inner/FILE", "staged");
  scratch.Write("theirs/tree/1/DOCS/KEPT.TXT", "staged");
  scratch.Write("theirs/beside.txt", "not staged");
  for (const auto& entry : fs::recursive_directory_iterator(scratch / "theirs")) {
    ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
  }
  ASSERT_EQ(chown((scratch / "theirs").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod((scratch / "theirs/tree/1/DOCS/locked").c_str(), 0), 0);
  ASSERT_EQ(chmod(scratch.path().c_str(), 0711), 0);  // the child passes through, by a relative path
  const pid_t child = fork();
  if (child == 0) {
    alarm(10);
    if (chdir(scratch.path().c_str()) != 0 || setgroups(0, nullptr) != 0 ||
        setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0) {
      std::_Exit(2);
    }
    platform::RemoveFolderTree("theirs/tree");
    std::_Exit(0);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child as user 65534 failed: " << status;
  EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "theirs/tree")));
  EXPECT_EQ(scratch.Read("theirs/beside.txt"), "not staged");
}

TEST_F(StagingSweep, WhatOnlyLooksLikeAStagingFolderStays) {
  const std::string dead = std::to_string(GonePid());
  scratch.MakeDir("target");
  scratch.Write("target/FILE", "kept");
  const std::string alike[] = {
      "dosutil-staged-" + dead + "-abcde",                   // five letters, not six
      "dosutil-staged-" + dead + "-abcdefg",                 // seven
      "dosutil-staged-abcdef",                               // no process number
      "dosutil-staged-0" + dead + "-abcdef",                 // a number that is not written so
      "dosutil-staged-" + dead + "-abc.ef",                  // a letter mkdtemp never gives
      "xdosutil-staged-" + dead + "-abcdef",                 // another name
      "dosutil-staged-" + std::to_string(getpid()) + "-abcdef",  // its maker runs
  };
  for (const std::string& name : alike) {
    fs::create_directory(Run(name));
    std::ofstream(Run(name) + "/FILE") << "kept";
  }
  fs::create_directory_symlink(scratch / "target", Run("dosutil-staged-" + dead + "-Linked"));
  std::ofstream(Run("dosutil-staged-" + dead + "-AFile1")) << "kept";
  const bool root = geteuid() == 0;  // only root can give a folder to another user
  if (root) {
    fs::create_directory(Run("dosutil-staged-" + dead + "-Others"));
    ASSERT_EQ(chown(Run("dosutil-staged-" + dead + "-Others").c_str(), 65534, 65534), 0);
  }
  StagingFolder next;
  ASSERT_FALSE(next.Path().empty());
  for (const std::string& name : alike) EXPECT_EQ(scratch.Read("run/" + name + "/FILE"), "kept") << name;
  EXPECT_TRUE(fs::is_symlink(Run("dosutil-staged-" + dead + "-Linked")));
  EXPECT_EQ(scratch.Read("target/FILE"), "kept");
  EXPECT_EQ(scratch.Read("run/dosutil-staged-" + dead + "-AFile1"), "kept");
  if (root) {
    EXPECT_TRUE(fs::is_directory(Run("dosutil-staged-" + dead + "-Others")));
  }
  // What stays is all there was, and the new folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch / "run"), {}),
            static_cast<std::ptrdiff_t>(std::size(alike)) + 3 + (root ? 1 : 0));
}

}  // namespace
