// The new image a format or a copy writes beside the old one where the host makes no file
// without a name (".NAME.dosutil-new"): held through the ending signals, marked in use
// while it is written, and removed by the next mapping of the image once a kill -9 left it,
// never while another program writes it.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/drives/UnnamedFiles.h"
#include "platform/drives/image/ImageMedium.h"
#include "support/HostTools.h"
#include "support/ScratchDrives.h"

namespace {

namespace drives = platform::drives;
namespace fs = std::filesystem;

// The host makes no file without a name (another file system, an older kernel).
int NoUnnamedFiles(int, const char*, int, unsigned) {
  errno = EOPNOTSUPP;
  return -1;
}

// The mark of a new image beside an image, taken (F_WRLCK) or let go of (F_UNLCK) through
// fd, an open of it of another program's: the byte 2^62 - 2 (just below the lock of a run
// of writes, 2^62 - 1), an open-file-description lock.
bool LockNewImageMark(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>((std::uint64_t{1} << 62) - 2);
  lock.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// A.img and B.img, 360K images, with no drive mapped yet.
class NewImage : public testsupport::KernelDrives {
 protected:
  void SetUp() override {
    KernelDrives::SetUp();
    Map({});
    for (const char* name : {"a.img", "b.img"}) {
      drives::TrashReport report;
      ASSERT_EQ(drives::FormatImage(scratch / name, false, *drives::FindDiskFormat("360K"), report), 0) << name;
    }
  }
  void TearDown() override {
    drives::SetUnnamedOpenCallForTests(nullptr);
    KernelDrives::TearDown();
  }
  bool Exists(const std::string& name) { return fs::exists(fs::symlink_status(scratch / name)); }
};

// What a kill -9 left beside A.img (no program holds it) goes when the image is next
// mapped; what another program is writing beside B.img (it holds the mark) stays, through
// the mapping and a format of B.img the named way too, which is refused and leaves B.img as
// it was; once that program is gone it goes as well. A read-only drive removes nothing, and
// the files beside are never touched.
TEST_F(NewImage, OneAKillLeftGoesAtTheNextMappingAndOneInFlightElsewhereStays) {
  scratch.Write(".a.img.dosutil-new", "half an image");
  scratch.Write(".b.img.dosutil-new", "being written");
  scratch.Write("keep.dosutil-new", "not an image's");
  const std::string before = scratch.Read("b.img");
  const int writer = open((scratch / ".b.img.dosutil-new").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_TRUE(LockNewImageMark(writer, F_WRLCK));
  Map({{0, scratch / "a.img", true, {}}});
  EXPECT_TRUE(Exists(".a.img.dosutil-new"));  // read-only: nothing changes
  Map({{0, scratch / "a.img", false, {}}, {1, scratch / "b.img", false, {}}});
  EXPECT_FALSE(Exists(".a.img.dosutil-new"));
  EXPECT_EQ(scratch.Read(".b.img.dosutil-new"), "being written");
  drives::SetUnnamedOpenCallForTests(NoUnnamedFiles);
  drives::TrashReport report;
  EXPECT_NE(drives::FormatImage(scratch / "b.img", false, *drives::FindDiskFormat("720K"), report), 0);
  EXPECT_EQ(scratch.Read(".b.img.dosutil-new"), "being written");
  EXPECT_TRUE(scratch.Read("b.img") == before);
  close(writer);  // the writer is gone
  Map({{1, scratch / "b.img", false, {}}});
  EXPECT_FALSE(Exists(".b.img.dosutil-new"));
  EXPECT_EQ(scratch.Read("keep.dosutil-new"), "not an image's");
  EXPECT_TRUE(scratch.Read("b.img") == before);
  EXPECT_EQ(testsupport::RunHostTool("fsck.fat", {"-n", scratch / "a.img"}).status, 0);
}

// A copy onto B.img the named way, in a child, stopped (SIGSTOP) while its new image is
// beside B.img at its full size (made, marked and being written); Caught is false when it
// had gone by then (the copy too quick to be caught).
class CaughtCopy {
 public:
  CaughtCopy(const std::string& source, const std::string& target, const std::string& beside, off_t size) {
    pid_ = fork();
    if (pid_ == 0) {
      drives::SetUnnamedOpenCallForTests(NoUnnamedFiles);
      drives::ImageSource image;
      drives::TrashReport report;
      if (image.Open(source) != 0) _exit(3);
      _exit(drives::CopyImage(image, target, false, report) == 0 ? 0 : 4);
    }
    // Looked for till the child ends, ten seconds at the most.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid_ > 0 && !caught_ && std::chrono::steady_clock::now() < giveUp) {
      struct stat info {};
      if (stat(beside.c_str(), &info) == 0 && info.st_size == size) {
        kill(pid_, SIGSTOP);
        int status = 0;
        if (waitpid(pid_, &status, WUNTRACED) != pid_ || !WIFSTOPPED(status)) {
          pid_ = -1;  // it ended meanwhile
          break;
        }
        caught_ = access(beside.c_str(), F_OK) == 0;
        break;
      }
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
    }
  }
  ~CaughtCopy() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Caught() const { return caught_; }
  // Sends the signal, lets the child go on, and answers its wait status.
  int Signal(int sig) {
    kill(pid_, sig);
    kill(pid_, SIGCONT);
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) status = -1;
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  bool caught_ = false;
};

// TERM, HUP or INT (a closed terminal, Ctrl+C) while the new image is written beside the
// target wait till it is in place: the program then ends of that signal, the target the
// whole copy and nothing beside it. kill -9 leaves the target as it was, and what it left
// beside goes when the target is next mapped.
TEST_F(NewImage, AnEndingSignalWhileItIsWrittenWaitsTillItIsInPlaceAndAKillsLeftoverGoes) {
  std::string bytes(8 << 20, '\0');  // large enough to be caught in flight, no zeros to skip
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(1 + i % 251);
  scratch.Write("source.img", bytes);
  const std::string before = scratch.Read("b.img");
  const std::string beside = scratch / ".b.img.dosutil-new";
  for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGKILL}) {
    SCOPED_TRACE(strsignal(sig));
    bool done = false;
    for (int attempt = 0; attempt < 20 && !done; ++attempt) {
      fs::remove(scratch / "b.img");
      scratch.Write("b.img", before);
      CaughtCopy copy(scratch / "source.img", scratch / "b.img", beside, static_cast<off_t>(bytes.size()));
      if (!copy.Caught()) continue;
      done = true;
      const int elsewhere = open(beside.c_str(), O_RDWR | O_CLOEXEC);
      EXPECT_GE(elsewhere, 0);
      EXPECT_FALSE(LockNewImageMark(elsewhere, F_WRLCK));  // marked in use by its writer
      close(elsewhere);
      const int status = copy.Signal(sig);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
      if (sig != SIGKILL) {
        EXPECT_TRUE(scratch.Read("b.img") == bytes);
        EXPECT_FALSE(Exists(".b.img.dosutil-new"));
      } else {
        EXPECT_TRUE(scratch.Read("b.img") == before);
        EXPECT_TRUE(Exists(".b.img.dosutil-new"));
        Map({{1, scratch / "b.img", false, {}}});
        EXPECT_FALSE(Exists(".b.img.dosutil-new"));
        Map({});
      }
    }
    EXPECT_TRUE(done) << "the copy's new image was never caught beside the target in 20 runs";
  }
}

}  // namespace
