// A path never leaves its drive's directory: ".." stays at the root and no link leads out.

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#include "support/ScratchDrives.h"
#include "platform/drives/SafePath.h"

namespace drivetest {
namespace {

using namespace platform::kernel;
using namespace platform::drives;
namespace fs = std::filesystem;

// The bool parameter chooses how paths are resolved, and each test runs once with either value, so
// both resolvers are held to the same results.
class Confinement : public testsupport::KernelDrives, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    testsupport::KernelDrives::SetUp();
    // The choice outlasts a single test, which is why TearDown sets it back to true before the
    // base class cleans up.
    UseOpenat2(GetParam());
    // This directory sits beside "c", not beneath it, so its text can be reached only by leaving
    // the drive. The links below cover an absolute and a relative way out, a file link, a missing
    // target, a loop and two links that stay inside.
    scratch.Write("outside/secret.txt", "secret");
    scratch.Write("c/inside/data.txt", "data");
    scratch.Write("c/top.txt", "top");
    symlink((scratch / "outside").c_str(), (scratch / "c/abs").c_str());
    symlink("../outside", (scratch / "c/rel").c_str());
    symlink("../../outside/secret.txt", (scratch / "c/inside/LEAK.TXT").c_str());
    symlink("NOWHERE", (scratch / "c/DANGLE").c_str());
    symlink("loop2", (scratch / "c/loop1").c_str());
    symlink("loop1", (scratch / "c/loop2").c_str());
    symlink("inside", (scratch / "c/within").c_str());
    symlink("../top.txt", (scratch / "c/inside/up.txt").c_str());
    // A plain open of a pipe for reading blocks until a writer comes, so a resolver that opened it
    // carelessly would hang the test.
    mkfifo((scratch / "c/pipe").c_str(), 0600);
  }
  void TearDown() override {
    UseOpenat2(true);
    testsupport::KernelDrives::TearDown();
  }
};

TEST_P(Confinement, DotDotAtTheRootStaysAtTheRoot) {
  EXPECT_EQ(ReadFile("C:\\..\\..\\TOP.TXT"), "top");
  EXPECT_EQ(ChangeDirectory("C:\\INSIDE\\..\\..\\.."), kOk);
  // Starts as "x" so that the empty result proves the call wrote it; the root is reported as empty
  // text. The call counts drives from 1, so C: is 3 here.
  std::string cwd = "x";
  GetCurrentDirectory(3, cwd);
  EXPECT_EQ(cwd, "");
  EXPECT_EQ(ReadFile("..\\OUTSIDE\\SECRET.TXT"), "<unopened>");
  std::string host;
  // x.txt does not exist, so the path is one for a new file: the surplus ".." are dropped and the
  // new name is put in upper case.
  ASSERT_EQ(ToHostPath("C:\\..\\..\\x.txt", host), kOk);
  EXPECT_EQ(host, scratch / "c/X.TXT");
}

TEST_P(Confinement, LinksThatLeaveDangleOrLoopAreNotShown) {
  const auto names = Find("C:\\*.*");
  // ABS, REL, DANGLE, LOOP1, LOOP2 and the pipe are missing from the result. WITHIN stays because
  // its target lies beneath the drive.
  EXPECT_EQ(names, (std::vector<std::string>{"INSIDE", "TOP.TXT", "WITHIN"}));
  const auto inside = Find("C:\\INSIDE\\*.*");
  EXPECT_EQ(inside, (std::vector<std::string>{".", "..", "DATA.TXT", "UP.TXT"}));
}

TEST_P(Confinement, NoCallReachesPastALinkThatLeaves) {
  EXPECT_EQ(ReadFile("C:\\INSIDE\\LEAK.TXT"), "<unopened>");
  EXPECT_NE(ChangeDirectory("C:\\ABS"), kOk);
  EXPECT_NE(ChangeDirectory("C:\\REL"), kOk);
  EXPECT_EQ(ReadFile("C:\\REL\\SECRET.TXT"), "<unopened>");
  // For deleting, a hidden link counts as no file at all. For creating, its name is still taken on
  // the host, so the calls below answer with access denied instead.
  EXPECT_EQ(Delete("C:\\INSIDE\\LEAK.TXT"), kFileNotFound);
  int handle = 0;
  // Creating under the name of a link that is not shown must not write through it.
  EXPECT_EQ(Create("C:\\INSIDE\\LEAK.TXT", 0, handle), kAccessDenied);
  EXPECT_EQ(scratch.Read("outside/secret.txt"), "secret");
  EXPECT_EQ(Create("C:\\DANGLE", 0, handle), kAccessDenied);
  // An ordinary creating open follows a dangling link and makes its target, so the target's
  // absence is checked on the host itself.
  EXPECT_NE(access((scratch / "c/NOWHERE").c_str(), F_OK), 0);
  EXPECT_EQ(Rename("C:\\TOP.TXT", "C:\\DANGLE"), kAccessDenied);
  EXPECT_EQ(MakeDirectory("C:\\DANGLE"), kAccessDenied);
  EXPECT_NE(Open("C:\\LOOP1", kOpenRead, handle), kOk);
  EXPECT_NE(Open("C:\\PIPE", kOpenRead, handle), kOk);  // and it does not hang
}

// An open that follows one of the same name sees what was put there outside in between:
// a link that leaves, a FIFO, a directory, nothing, a file made read-only.
TEST_P(Confinement, WhatReplacedAnOpenedFileOutsideIsWhatTheNextOpenMeets) {
  struct Case {
    const char* name;
    void (*replace)(const fs::path& file, const fs::path& outside);
    int reading, writing;
  };
  const Case cases[] = {
      {"LEAVES.TXT", [](const fs::path& f, const fs::path& out) { symlink((out / "secret.txt").c_str(), f.c_str()); },
       kFileNotFound, kFileNotFound},
      {"FIFO.TXT", [](const fs::path& f, const fs::path&) { mkfifo(f.c_str(), 0600); }, kFileNotFound, kFileNotFound},
      {"DIR.TXT", [](const fs::path& f, const fs::path&) { fs::create_directory(f); }, kAccessDenied, kAccessDenied},
      {"GONE.TXT", [](const fs::path&, const fs::path&) {}, kFileNotFound, kFileNotFound},
      {"LOCKED.TXT",
       [](const fs::path& f, const fs::path&) {
         std::ofstream(f) << "locked";
         fs::permissions(f, fs::perms::owner_read);
       },
       kOk, kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = fs::path(scratch / "c/inside") / c.name;
    scratch.Write(std::string("c/inside/") + c.name, "first");
    EXPECT_EQ(ReadFile(std::string("C:\\INSIDE\\") + c.name), "first");
    fs::remove(file);
    c.replace(file, fs::path(scratch / "outside"));
    for (const auto& [mode, expected] : {std::pair{kOpenRead, c.reading}, std::pair{kOpenReadWrite, c.writing}}) {
      int handle = -1;
      EXPECT_EQ(Open(std::string("C:\\INSIDE\\") + c.name, mode, handle), expected) << mode;
      if (expected == kOk) {
        EXPECT_EQ(Close(handle), kOk);
      }
    }
  }
  EXPECT_EQ(scratch.Read("outside/secret.txt"), "secret");
}

// A run keeps the drive's root, and the directory just beneath it, open between requests:
// what was put under that name outside in between is what the next request meets, never
// the directory moved out of the drive.
TEST_P(Confinement, ADirectoryMovedOutBetweenTheRequestsOfARunIsLeftBehind) {
  struct Case {
    const char* what;
    void (*replace)(const fs::path& dir, const fs::path& outside);
    int code;
    std::uint32_t size;
  };
  const Case cases[] = {
      {"a link out to where it went",
       [](const fs::path& dir, const fs::path& out) { symlink((out / "moved").c_str(), dir.c_str()); }, kPathNotFound, 0},
      {"another directory of that name",
       [](const fs::path& dir, const fs::path&) {
         fs::create_directory(dir);
         std::ofstream(dir / "FILE.TXT") << "new one";
       },
       kOk, 7},
      {"nothing", [](const fs::path&, const fs::path&) {}, kPathNotFound, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = fs::path(scratch / "c") / "RUN";
    const fs::path moved = fs::path(scratch / "outside") / "moved";
    fs::remove_all(moved);
    scratch.Write("c/RUN/FILE.TXT", "old");
    const DrivesHeldOpen run;
    FindData found;
    ASSERT_EQ(FindFirst("C:\\RUN\\FILE.TXT", 0, found), kOk);
    EXPECT_EQ(found.size, 3u);
    fs::rename(dir, moved);
    std::ofstream(moved / "FILE.TXT") << "outside!";
    c.replace(dir, fs::path(scratch / "outside"));
    found = FindData{};
    EXPECT_EQ(FindFirst("C:\\RUN\\FILE.TXT", 0, found), c.code);
    EXPECT_EQ(found.size, c.size);
    EXPECT_EQ(ReadFile("C:\\RUN\\FILE.TXT"), c.code == kOk ? "new one" : "<unopened>");
    fs::remove_all(dir);
    fs::remove(dir);
  }
}

TEST_P(Confinement, LinksThatStayInsideAreFollowed) {
  EXPECT_EQ(ReadFile("C:\\WITHIN\\DATA.TXT"), "data");
  EXPECT_EQ(ReadFile("C:\\INSIDE\\UP.TXT"), "top");
  EXPECT_EQ(ChangeDirectory("C:\\WITHIN"), kOk);
}

// A link back up the tree (to an ancestor, or to its own folder) stays inside: it is shown
// as a directory, and however often it is entered the path stays beneath the drive.
TEST_P(Confinement, ALinkToAnAncestorIsADirectory) {
  symlink("..", (scratch / "c/inside/up").c_str());
  symlink(".", (scratch / "c/inside/self").c_str());
  FindData found;
  ASSERT_EQ(FindFirst("C:\\INSIDE\\UP", kAttrDirectory, found), kOk);
  EXPECT_EQ(found.attributes & kAttrDirectory, kAttrDirectory);
  ASSERT_EQ(FindFirst("C:\\INSIDE\\SELF", kAttrDirectory, found), kOk);
  EXPECT_EQ(found.attributes & kAttrDirectory, kAttrDirectory);
  // UP leads from inside back to the root, so this path goes inside, root, inside, root and then
  // finds top.txt.
  EXPECT_EQ(ReadFile("C:\\INSIDE\\UP\\INSIDE\\UP\\TOP.TXT"), "top");
  EXPECT_EQ(ReadFile("C:\\INSIDE\\SELF\\SELF\\DATA.TXT"), "data");
  EXPECT_EQ(ChangeDirectory("C:\\INSIDE\\UP\\INSIDE\\SELF"), kOk);
  std::string host;
  ASSERT_EQ(ToHostPath("C:\\INSIDE\\UP\\INSIDE\\UP\\TOP.TXT", host), kOk);
  // rfind with position 0 tests for a prefix: the resolved path must begin with the drive's own
  // directory.
  EXPECT_EQ(host.rfind(scratch / "c/", 0), 0u) << host;
}

// Files of a directory large enough to be looked at by several threads turn into links
// that leave the drive while a search reads it: none is ever shown with what lies outside,
// and the next search shows none of them.
TEST_P(Confinement, LinksSwappedInDuringALargeSearchAreNotFollowedOut) {
  constexpr int kFiles = 2400;
  const auto name = [](int i) { return "c/big/f" + std::to_string(i) + ".dat"; };
  for (int i = 0; i < kFiles; ++i) scratch.Write(name(i), "");
  ASSERT_EQ(Find("C:\\BIG\\*.DAT").size(), std::size_t{kFiles});
  std::thread swapper([&] {
    for (int i = 0; i < kFiles; i += 3) {
      const std::string link = scratch / "c/big/swap.tmp";
      symlink("../../outside/secret.txt", link.c_str());
      rename(link.c_str(), (scratch / name(i)).c_str());
    }
  });
  std::size_t shown = 0;
  FindData found;
  for (int error = FindFirst("C:\\BIG\\*.DAT", 0x16, found); error == kOk; error = FindNext(found)) {
    EXPECT_EQ(found.size, 0u) << found.name;
    ++shown;
  }
  swapper.join();
  EXPECT_GE(shown, std::size_t{kFiles - (kFiles + 2) / 3});
  EXPECT_EQ(Find("C:\\BIG\\*.DAT").size(), std::size_t{kFiles - (kFiles + 2) / 3});
  EXPECT_EQ(scratch.Read("outside/secret.txt"), "secret");
}

// The walk, and the look for the file a link leads to (for a replace through it), refuse
// what leaves the root, dangles or loops, and find what stays beneath.
TEST_P(Confinement, WalkRefusesWhatLeavesTheRoot) {
  const int root = open((scratch / "c").c_str(), O_PATH | O_DIRECTORY);
  ASSERT_GE(root, 0);
  const std::pair<const char*, int> refused[] = {{"abs", EXDEV},           {"abs/secret.txt", EXDEV},
                                                 {"rel/secret.txt", EXDEV}, {"inside/LEAK.TXT", EXDEV},
                                                 {"loop1", ELOOP},          {"DANGLE", ENOENT}};
  for (const auto& [path, error] : refused) {
    EXPECT_EQ(OpenBeneath(root, path, O_RDONLY), -error) << path;
    std::string leaf;
    EXPECT_EQ(OpenTargetParentBeneath(root, path, leaf), -error) << path;
  }
  const int fd = OpenBeneath(root, "inside/up.txt", O_RDONLY);
  EXPECT_GE(fd, 0);
  if (fd >= 0) close(fd);
  std::string leaf;
  const int parent = OpenTargetParentBeneath(root, "inside/up.txt", leaf);
  ASSERT_GE(parent, 0);
  EXPECT_EQ(leaf, "top.txt");
  struct stat found, top;
  EXPECT_EQ(fstatat(parent, leaf.c_str(), &found, AT_SYMLINK_NOFOLLOW), 0);
  ASSERT_EQ(stat((scratch / "c/top.txt").c_str(), &top), 0);
  EXPECT_EQ(found.st_ino, top.st_ino);
  close(parent);
  close(root);
}

INSTANTIATE_TEST_SUITE_P(BothResolvers, Confinement, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Openat2" : "ComponentWalk"; });

// Whether openat2 works is asked once per run, of the drive's root. Where the kernel lacks
// it (ENOSYS) or a sandbox refuses a call it does not know (EPERM), every open walks the
// components instead, confined as well; once it has worked, its EPERM is a real answer.
int standInCalls = 0, kernelCalls = 0, standInErrno = 0;
long StandInOpenat2(int dirFd, const char* path, void* how, std::size_t size) {
  if (standInCalls++ >= kernelCalls) {
    errno = standInErrno;
    return -1;
  }
  return syscall(SYS_openat2, dirFd, path, how, size);
}

class Openat2Probe : public testsupport::KernelDrives {
 protected:
  void SetUp() override {
    testsupport::KernelDrives::SetUp();
    scratch.Write("outside/secret.txt", "secret");
    scratch.Write("c/inside/data.txt", "data");
    symlink("../outside", (scratch / "c/rel").c_str());
    symlink("inside", (scratch / "c/within").c_str());
    root_ = open((scratch / "c").c_str(), O_PATH | O_DIRECTORY);
    standInCalls = 0;
  }
  void TearDown() override {
    SetOpenat2CallForTests(nullptr);
    if (root_ >= 0) close(root_);
    testsupport::KernelDrives::TearDown();
  }
  // What OpenBeneath opens, read; "<errno N>" when it fails.
  std::string ReadBeneath(const std::string& relative) {
    const int fd = OpenBeneath(root_, relative, O_RDONLY);
    if (fd < 0) return "<errno " + std::to_string(-fd) + ">";
    char buffer[64];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    close(fd);
    return got < 0 ? "<unread>" : std::string(buffer, static_cast<std::size_t>(got));
  }
  int root_ = -1;
};

TEST_F(Openat2Probe, WhereTheFirstCallIsRefusedEveryOpenWalks) {
  for (const int refused : {EPERM, ENOSYS}) {
    SCOPED_TRACE(refused);
    standInCalls = 0, kernelCalls = 0, standInErrno = refused;
    SetOpenat2CallForTests(StandInOpenat2);
    EXPECT_EQ(ReadBeneath("inside/data.txt"), "data");
    EXPECT_EQ(ReadBeneath("within/data.txt"), "data");
    EXPECT_EQ(ReadBeneath("rel/secret.txt"), "<errno " + std::to_string(EXDEV) + ">");
    EXPECT_EQ(ReadFile("C:\\WITHIN\\DATA.TXT"), "data");
    EXPECT_EQ(standInCalls, 1);  // asked once, then walked
  }
}

TEST_F(Openat2Probe, OnceItWorkedItsRefusalIsTheAnswer) {
  open_how how{};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH;
  const long fd = syscall(SYS_openat2, root_, ".", &how, sizeof how);
  if (fd < 0) GTEST_SKIP() << "openat2 does not work here";
  close(static_cast<int>(fd));
  standInCalls = 0, kernelCalls = 1, standInErrno = EPERM;
  SetOpenat2CallForTests(StandInOpenat2);
  EXPECT_EQ(ReadBeneath("inside/data.txt"), "<errno " + std::to_string(EPERM) + ">");
  EXPECT_EQ(standInCalls, 2);
}

}  // namespace
}  // namespace drivetest
