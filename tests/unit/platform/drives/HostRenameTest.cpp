// A rename that never replaces a name, also where the file system has no rename that
// refuses to (renameat2 answering EINVAL, made so here): a taken name is refused, a file
// and a directory move, and what is beside stays.

#include "platform/drives/HostRename.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "support/TestSupport.h"

namespace {

using platform::drives::RenameNoReplace;
using platform::drives::SetRenameat2CallForTests;

int NoRenameThatRefuses(int, const char*, int, const char*, unsigned) {
  errno = EINVAL;
  return -1;
}

class HostRename : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRenameat2CallForTests(NoRenameThatRefuses);
    scratch.Write("d/from.txt", "from");
    scratch.Write("d/taken.txt", "theirs");
    scratch.Write("d/beside.txt", "beside");
    scratch.Write("d/folder/inner.txt", "inner");
    scratch.MakeDir("d/taken-folder");
    symlink("beside.txt", (scratch / "d/link").c_str());
    dir_ = open((scratch / "d").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  void TearDown() override {
    SetRenameat2CallForTests(nullptr);
    if (dir_ >= 0) close(dir_);
  }
  bool Exists(const std::string& name) const {
    struct stat info;
    return fstatat(dir_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  }
  std::string Read(const std::string& name) const { return Exists(name) ? scratch.Read("d/" + name) : "<missing>"; }

  testsupport::ScratchDir scratch;
  int dir_ = -1;
};

TEST_F(HostRename, WithoutARenameThatRefusesATakenNameIsStillRefused) {
  struct Case {
    const char *from, *to;
    int answer;
    const char* contentAtTo;  // of to, afterwards (a folder: of its inner.txt)
  };
  const Case cases[] = {
      {"from.txt", "new.txt", 0, "from"},
      {"from.txt", "taken.txt", EEXIST, "theirs"},
      {"from.txt", "link", EEXIST, "beside"},
      {"folder", "new-folder", 0, "inner"},
      {"folder", "taken-folder", EEXIST, "<missing>"},
      {"link", "new-link", 0, "beside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    ASSERT_EQ(RenameNoReplace(dir_, c.from, dir_, c.to), c.answer);
    const bool folder = std::string(c.from) == "folder";
    EXPECT_EQ(Read(std::string(c.to) + (folder ? "/inner.txt" : "")), c.contentAtTo);
    EXPECT_EQ(Exists(c.from), c.answer != 0);
    if (c.answer == 0) {
      struct stat moved;
      ASSERT_EQ(fstatat(dir_, c.to, &moved, AT_SYMLINK_NOFOLLOW), 0);
      if (!folder) {
        EXPECT_EQ(moved.st_nlink, 1u);  // one name, not two
      }
      EXPECT_EQ(S_ISLNK(moved.st_mode), std::string(c.from) == "link");
      ASSERT_EQ(RenameNoReplace(dir_, c.to, dir_, c.from), 0);  // back, for the next case
    }
    EXPECT_EQ(Read("beside.txt"), "beside");
    EXPECT_EQ(Read("taken.txt"), "theirs");
  }
}

// Waits until the other thread has set round to wanted; false after ten seconds.
bool AwaitRound(const std::atomic<int>& round, int wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (round.load() != wanted) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// A name another program makes while the rename runs is never replaced: of the two, one
// gets the name and the other is told it is taken.
TEST_F(HostRename, ANameMadeMeanwhileIsNeverReplaced) {
  constexpr int kRounds = 500;
  std::atomic<int> round{-1};
  std::atomic<bool> made{false};
  std::thread other([&] {
    for (int i = 0; i < kRounds && AwaitRound(round, i); ++i) {
      const int fd = openat(dir_, "race.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd >= 0) close(fd);
      made.store(fd >= 0);
      round.store(-2 - i);
    }
  });
  int bothHadIt = 0, rounds = 0;
  for (; rounds < kRounds; ++rounds) {
    scratch.Write("d/ours.txt", "ours");
    round.store(rounds);
    const int answer = RenameNoReplace(dir_, "ours.txt", dir_, "race.txt");
    if (!AwaitRound(round, -2 - rounds)) break;
    if (answer == 0 && made.load()) ++bothHadIt;
    unlinkat(dir_, "race.txt", 0);
    unlinkat(dir_, "ours.txt", 0);
  }
  other.join();
  ASSERT_EQ(rounds, kRounds) << "the thread that makes the name did not answer in ten seconds";
  EXPECT_EQ(bothHadIt, 0) << "rounds in which a file made meanwhile was replaced";
}

}  // namespace
