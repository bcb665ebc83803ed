// The module's temporaries: which names they are, their removal (of those alone) and the
// replace that gives a complete file its final name, on a directory drive and an image.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dos/ServiceErrorState.h"
#include "dos/Temporaries.h"
#include "platform/drives/Trash.h"
#include "platform/drives/image/ImageMedium.h"
#include "support/HostTools.h"
#include "support/ScratchDrives.h"

namespace {

namespace kernel = platform::kernel;
namespace drives = platform::drives;

TEST(ModuleTemporary, IsTheOneFormAndNoOther) {
  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {"~DU00001.$$$", true}, {"~DU99999.$$$", true}, {"~DU0001.$$$", false}, {"~1.$$$", false},
      {"~DUABCDE.$$$", false}, {"~DU00001.TXT", false}, {"~DU000012.$$$", false}, {"DU00001.$$$", false},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::IsModuleTemporary(c.name), c.temporary) << c.name;
}

// C: a directory, A: a 1.44M image.
class Temporaries : public testsupport::KernelDrives {
 protected:
  void SetUp() override {
    KernelDrives::SetUp();
    scratch.MakeDir("c");
    image_ = scratch / "a.img";
    platform::drives::TrashReport report;
    ASSERT_EQ(drives::FormatImage(image_, false, *drives::FindDiskFormat("1.44M"), report), 0);
    Map({{2, scratch / "c", false, {}}, {0, image_, false, {}}});
  }
  std::string image_;
};

TEST_F(Temporaries, OnlyTheModulesOwnAreRemovedFromTheListedDirectory) {
  for (const char* drive : {"C:", "A:"}) {
    SCOPED_TRACE(drive);
    const std::string root = std::string(drive) + "\\";
    ASSERT_EQ(kernel::MakeDirectory(root + "SUB"), 0);
    for (const char* name : {"~DU00001.$$$", "~DU00042.$$$", "~DU0001.$$$", "~1.$$$", "~DU00001.TXT", "KEEP.TXT"})
      ASSERT_EQ(WriteFile(root + name, "x"), 0) << name;
    ASSERT_EQ(WriteFile(root + "~DU00007.$$$", "read-only"), 0);
    ASSERT_EQ(kernel::SetAttributes(root + "~DU00007.$$$", kernel::kAttrReadOnly), 0);
    ASSERT_EQ(WriteFile(root + "SUB\\~DU00002.$$$", "beneath"), 0);
    dos::RecordDosError(5);  // what the caller had to report stays
    dos::RemoveModuleTemporaries(root);
    EXPECT_EQ(dos::DosErrorNumber, 75);
    EXPECT_EQ(Find(root + "*.*", 0x17),
              (std::vector<std::string>{"SUB", "~DU0001.$$$", "~1.$$$", "~DU00001.TXT", "KEEP.TXT", "~DU00007.$$$"}));
    EXPECT_EQ(Find(root + "SUB\\*.*"), (std::vector<std::string>{".", "..", "~DU00002.$$$"}));
    // The free name beside them is the first the form has that no entry holds.
    EXPECT_EQ(dos::FreeTemporaryName(root), root + "~DU00001.$$$");
  }
  EXPECT_TRUE(testsupport::FsckClean(image_));
}

TEST_F(Temporaries, AReplaceGivesTheCompleteFileTheNameAndTheOlderOneGoes) {
  for (const char* drive : {"C:", "A:"}) {
    SCOPED_TRACE(drive);
    const std::string root = std::string(drive) + "\\";
    ASSERT_EQ(WriteFile(root + "OLD.TXT", std::string(3000, 'o')), 0);
    ASSERT_EQ(WriteFile(root + "~DU00001.$$$", "new content"), 0);
    ASSERT_EQ(WriteFile(root + "BESIDE.TXT", "beside"), 0);
    dos::ReplaceFile(root + "~DU00001.$$$", root + "OLD.TXT");
    EXPECT_FALSE(dos::DosFailed());
    EXPECT_EQ(ReadFile(root + "OLD.TXT"), "new content");
    EXPECT_EQ(ReadFile(root + "BESIDE.TXT"), "beside");
    EXPECT_EQ(Find(root + "*.*"), (std::vector<std::string>{"OLD.TXT", "BESIDE.TXT"}));
    // Refused: a read-only target, a missing one, another directory.
    ASSERT_EQ(WriteFile(root + "~DU00002.$$$", "2"), 0);
    ASSERT_EQ(kernel::SetAttributes(root + "BESIDE.TXT", kernel::kAttrReadOnly), 0);
    EXPECT_EQ(kernel::ReplaceFile(root + "~DU00002.$$$", root + "BESIDE.TXT"), kernel::kAccessDenied);
    EXPECT_EQ(kernel::ReplaceFile(root + "~DU00002.$$$", root + "NONE.TXT"), kernel::kAccessDenied);
    ASSERT_EQ(kernel::MakeDirectory(root + "SUB"), 0);
    ASSERT_EQ(WriteFile(root + "SUB\\OLD.TXT", "sub"), 0);
    EXPECT_EQ(kernel::ReplaceFile(root + "~DU00002.$$$", root + "SUB\\OLD.TXT"), kernel::kAccessDenied);
    EXPECT_EQ(ReadFile(root + "BESIDE.TXT"), "beside");
    EXPECT_EQ(ReadFile(root + "SUB\\OLD.TXT"), "sub");
  }
  // One rename on a directory drive: the old file's host name, the new file's inode.
  struct stat info;
  EXPECT_EQ(stat(C("OLD.TXT").c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 11);
  EXPECT_TRUE(testsupport::FsckClean(image_));
  EXPECT_EQ(testsupport::RunHostTool("mtype", {"-i", image_, "::OLD.TXT"}).out, "new content");
}

// One byte from fd within ten seconds; false when none came.
bool AwaitByte(int fd, char& byte) {
  pollfd ready{fd, POLLIN, 0};
  return poll(&ready, 1, 10000) == 1 && read(fd, &byte, 1) == 1;
}

// The mark of the temporary in root entry slot of a 1.44M image, taken (F_WRLCK) or let go
// of (F_UNLCK) through fd, another open of the image (the test below tells the offset).
bool LockEntryMark(int fd, short type, int slot) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>((std::uint64_t{1} << 62) + 0x2600 + 32 * slot);
  lock.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// The record of a replace under way, in the state folder: "replace-" and the 64-bit FNV-1a
// hash of the temporary's path, low nibble first.
std::string RecordPath(const std::string& temporary) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : temporary) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  std::string name = "replace-";
  for (int i = 0; i < 16; ++i, hash >>= 4) name += "0123456789abcdef"[hash & 0xF];
  return std::string(std::getenv("XDG_STATE_HOME")) + "/dosutil/" + name + ".record";
}

// A second instance of the module, forked: it writes a temporary and closes it, not
// renamed yet (a copy's last moment before its rename), says so, and holds it until it is
// told to end (ten seconds at most) or killed.
class Writer {
 public:
  explicit Writer(const std::string& path) {
    if (pipe(ready_) != 0 || pipe(done_) != 0) return;
    pid_ = fork();
    if (pid_ != 0) return;
    int handle = 0;
    std::size_t written = 0;
    const bool made = kernel::Create(path, 0, handle) == 0 && kernel::Write(handle, "in flight", 9, written) == 0 &&
                      kernel::Close(handle) == 0;
    char byte = 0;
    if (write(ready_[1], made ? "y" : "n", 1) != 1 || !AwaitByte(done_[0], byte)) _exit(2);
    _exit(made ? 0 : 1);  // the mark goes with the process
  }
  ~Writer() {
    if (pid_ > 0) Kill();
    for (const int fd : {ready_[0], ready_[1], done_[0], done_[1]})
      if (fd >= 0) close(fd);
  }
  // Whether the temporary is written, within ten seconds.
  ::testing::AssertionResult Ready() {
    char byte = 0;
    if (pid_ <= 0) return ::testing::AssertionFailure() << "no writer could be forked";
    if (!AwaitByte(ready_[0], byte)) return ::testing::AssertionFailure() << "the writer said nothing within 10 s";
    if (byte != 'y') return ::testing::AssertionFailure() << "the writer could not write its temporary";
    return ::testing::AssertionSuccess();
  }
  // Tells it to end, or kills it: its wait status.
  int End() {
    if (write(done_[1], "x", 1) != 1) return Kill();
    return Wait();
  }
  int Kill() {
    kill(pid_, SIGKILL);
    return Wait();
  }

 private:
  int Wait() {
    int status = -1;
    if (waitpid(pid_, &status, 0) != pid_) status = -1;
    pid_ = -1;
    return status;
  }
  int ready_[2] = {-1, -1}, done_[2] = {-1, -1};
  pid_t pid_ = -1;
};

// Two instances of the module on one directory: the sweep of the one leaves the temporary
// the other is writing (its process holds it marked in use), and removes one whose
// writer is gone, and then that one too once its writer has ended.
TEST_F(Temporaries, ATemporaryAnotherProcessIsWritingSurvivesTheSweepAndADeadOneGoes) {
  scratch.Write("c/~DU00002.$$$", "left by a stop");
  Writer writer("C:\\~DU00001.$$$");
  ASSERT_TRUE(writer.Ready());
  dos::RemoveModuleTemporaries("C:\\");
  EXPECT_EQ(Find("C:\\*.*", 0x17), (std::vector<std::string>{"~DU00001.$$$"}));
  int handle = 0;  // nor is it emptied by a create of the same name here
  EXPECT_EQ(kernel::Create("C:\\~DU00001.$$$", 0, handle), kernel::kAccessDenied);
  EXPECT_EQ(scratch.Read("c/~DU00001.$$$"), "in flight");
  const int status = writer.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  dos::RemoveModuleTemporaries("C:\\");
  EXPECT_TRUE(Find("C:\\*.*", 0x17).empty());
}

// The same on one image file: the writer's temporary is marked on the image, which the
// sweep here (another open of the image) leaves, as a create of its name, until the writer
// is killed. A temporary a stop left beside it (put there by mtools: with no mark) goes at
// once, the file beside them stays, and the image is sound throughout.
TEST_F(Temporaries, ATemporaryAnotherProcessIsWritingOnTheImageSurvivesTheSweepTillItIsKilled) {
  scratch.Write("left", "left by a stop");
  scratch.Write("keep", "beside");
  for (const auto& [from, to] : {std::pair{"left", "::~DU00002.$$$"}, std::pair{"keep", "::KEEP.TXT"}})
    ASSERT_EQ(testsupport::RunHostTool("mcopy", {"-i", image_, scratch / from, to}).status, 0) << to;
  Writer writer("A:\\~DU00001.$$$");
  ASSERT_TRUE(writer.Ready());
  dos::RemoveModuleTemporaries("A:\\");
  EXPECT_EQ(Find("A:\\*.*", 0x17), (std::vector<std::string>{"KEEP.TXT", "~DU00001.$$$"}));
  int handle = 0;
  EXPECT_EQ(kernel::Create("A:\\~DU00001.$$$", 0, handle), kernel::kAccessDenied);
  EXPECT_EQ(testsupport::RunHostTool("mtype", {"-i", image_, "::~DU00001.$$$"}).out, "in flight");
  EXPECT_TRUE(testsupport::FsckClean(image_));
  const int status = writer.Kill();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  dos::RemoveModuleTemporaries("A:\\");
  EXPECT_EQ(Find("A:\\*.*", 0x17), (std::vector<std::string>{"KEEP.TXT"}));
  EXPECT_EQ(testsupport::RunHostTool("mtype", {"-i", image_, "::KEEP.TXT"}).out, "beside");
  EXPECT_TRUE(testsupport::FsckClean(image_));
}

// The mark of a temporary on an image is the byte 2^62 past the start of the image file
// plus the offset of its directory entry: on a 1.44M diskette the root's entries begin at
// sector 19 (one boot sector, two FATs of nine), 0x2600, 32 bytes each. Held by another
// open of the image, the mark of the first entry refuses the temporary that would take it
// (a sweep elsewhere is deleting it) and keeps it from this sweep; the mark of a temporary
// written here holds till it takes its final name.
TEST_F(Temporaries, AnImageTemporarysMarkIsTheBytePastTheEndThatItsEntrysOffsetNames) {
  const int elsewhere = open(image_.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(elsewhere, 0);
  ASSERT_TRUE(LockEntryMark(elsewhere, F_WRLCK, 0));
  int handle = 0;
  EXPECT_EQ(kernel::Create("A:\\~DU00001.$$$", 0, handle), kernel::kAccessDenied);
  ASSERT_EQ(WriteFile("A:\\~DU00002.$$$", "second entry"), 0);
  EXPECT_FALSE(LockEntryMark(elsewhere, F_WRLCK, 1));  // marked here
  ASSERT_EQ(kernel::Rename("A:\\~DU00002.$$$", "A:\\TWO.TXT"), 0);
  EXPECT_TRUE(LockEntryMark(elsewhere, F_WRLCK, 1));  // let go of with its final name
  ASSERT_TRUE(LockEntryMark(elsewhere, F_UNLCK, 1));
  dos::RemoveModuleTemporaries("A:\\");
  EXPECT_EQ(Find("A:\\*.*", 0x17), (std::vector<std::string>{"~DU00001.$$$", "TWO.TXT"}));
  ASSERT_TRUE(LockEntryMark(elsewhere, F_UNLCK, 0));
  dos::RemoveModuleTemporaries("A:\\");
  EXPECT_EQ(Find("A:\\*.*", 0x17), (std::vector<std::string>{"TWO.TXT"}));
  EXPECT_EQ(testsupport::RunHostTool("mtype", {"-i", image_, "::TWO.TXT"}).out, "second entry");
  close(elsewhere);
  EXPECT_TRUE(testsupport::FsckClean(image_));
}

// A directory drive renames over the older file in one step: its replace leaves the state
// folder untouched (no record written and removed again, which would date the folder now),
// and the image's does not.
TEST_F(Temporaries, OnlyADriveThatCannotReplaceInOneStepRecordsThePendingRename) {
  ASSERT_NE(std::getenv("XDG_STATE_HOME"), nullptr);
  const std::string folder = std::string(std::getenv("XDG_STATE_HOME")) + "/dosutil";
  std::filesystem::create_directories(folder);
  constexpr std::time_t kLongAgo = 946684800;  // 2000-01-01
  const auto folderUntouched = [&] {
    struct stat info;
    return stat(folder.c_str(), &info) == 0 && info.st_mtime == kLongAgo;
  };
  const struct timespec longAgo[2] = {{kLongAgo, 0}, {kLongAgo, 0}};
  EXPECT_TRUE(kernel::ReplacesInOneStep("C:\\OLD.TXT"));
  EXPECT_FALSE(kernel::ReplacesInOneStep("A:\\OLD.TXT"));
  for (const char* drive : {"C:", "A:"}) {
    SCOPED_TRACE(drive);
    const std::string root = std::string(drive) + "\\";
    ASSERT_EQ(WriteFile(root + "OLD.TXT", "old"), 0);
    ASSERT_EQ(WriteFile(root + "~DU00001.$$$", "new"), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), longAgo, 0), 0);
    dos::ReplaceFile(root + "~DU00001.$$$", root + "OLD.TXT");
    EXPECT_FALSE(dos::DosFailed());
    EXPECT_EQ(ReadFile(root + "OLD.TXT"), "new");
    EXPECT_EQ(folderUntouched(), std::string(drive) == "C:");
  }
}

// A replace on an image deletes the older file, then renames the complete one; a stop
// between leaves the record of the pending rename (in the state folder, named after the
// temporary: "replace-" and its path's 64-bit FNV-1a hash, low nibble first), and the next
// listing gives the temporary its name instead of removing it. A record that is not the
// temporary's own does not: one of this image (another file since) goes with it, one of
// another image (another instance's, under the same letter) stays.
TEST_F(Temporaries, AReplaceStoppedAfterTheDeleteIsFinishedByTheNextListing) {
  ASSERT_NE(std::getenv("XDG_STATE_HOME"), nullptr);
  std::filesystem::create_directories(std::string(std::getenv("XDG_STATE_HOME")) + "/dosutil");
  ASSERT_EQ(WriteFile("A:\\~DU00001.$$$", "complete copy"), 0);
  ASSERT_EQ(WriteFile("A:\\~DU00002.$$$", "a later temporary"), 0);
  ASSERT_EQ(WriteFile("A:\\~DU00003.$$$", "another later one"), 0);
  std::string identity;
  ASSERT_EQ(kernel::FileIdentityText("A:\\~DU00001.$$$", identity), 0);
  scratch.Write("record-one", "from=A:\\~DU00001.$$$\nto=A:\\ONE.TXT\nidentity=" + identity + "\n");
  std::filesystem::copy_file(scratch / "record-one", RecordPath("A:\\~DU00001.$$$"));
  scratch.Write("record-two", "from=A:\\~DU00002.$$$\nto=A:\\TWO.TXT\nidentity=image:elsewhere:1:0\n");
  std::filesystem::copy_file(scratch / "record-two", RecordPath("A:\\~DU00002.$$$"));
  const std::string thisImage = identity.substr(0, identity.rfind(':', identity.rfind(':') - 1));  // "image:/real/a.img"
  scratch.Write("record-three", "from=A:\\~DU00003.$$$\nto=A:\\THREE.TXT\nidentity=" + thisImage + ":1:0\n");
  std::filesystem::copy_file(scratch / "record-three", RecordPath("A:\\~DU00003.$$$"));
  dos::RemoveModuleTemporaries("A:\\");
  EXPECT_EQ(Find("A:\\*.*"), (std::vector<std::string>{"ONE.TXT"}));
  EXPECT_EQ(ReadFile("A:\\ONE.TXT"), "complete copy");
  EXPECT_FALSE(std::filesystem::exists(RecordPath("A:\\~DU00001.$$$")));
  EXPECT_TRUE(std::filesystem::exists(RecordPath("A:\\~DU00002.$$$")));
  EXPECT_FALSE(std::filesystem::exists(RecordPath("A:\\~DU00003.$$$")));
  EXPECT_TRUE(testsupport::FsckClean(image_));
  // A replace that ran to its end leaves no record.
  ASSERT_EQ(WriteFile("A:\\~DU00003.$$$", "newer"), 0);
  dos::ReplaceFile("A:\\~DU00003.$$$", "A:\\ONE.TXT");
  EXPECT_EQ(ReadFile("A:\\ONE.TXT"), "newer");
  EXPECT_FALSE(std::filesystem::exists(RecordPath("A:\\~DU00003.$$$")));
}

// Another instance on the same image that is replacing a file holds its temporary marked
// from its create to its rename, and its record names the pending rename all that while.
// The sweep here leaves both: neither renaming the temporary while the older file is still
// to be deleted there or already gone (the writer renames it itself), nor dropping the
// record, which alone gives the complete copy its name should the writer be stopped
// between its delete and its rename. Once the mark is gone the next sweep finishes it.
TEST_F(Temporaries, ASweepLeavesTheTemporaryAndTheRecordOfAReplaceUnderWayElsewhere) {
  ASSERT_NE(std::getenv("XDG_STATE_HOME"), nullptr);
  std::filesystem::create_directories(std::string(std::getenv("XDG_STATE_HOME")) + "/dosutil");
  // Put there by mtools, in this order: no mark of this process, the temporary first.
  scratch.Write("copy", "complete copy");
  scratch.Write("older", "older");
  scratch.Write("other", "another copy");
  for (const auto& [from, to] : {std::pair{"copy", "::~DU00001.$$$"}, std::pair{"older", "::ONE.TXT"},
                                 std::pair{"other", "::~DU00002.$$$"}})
    ASSERT_EQ(testsupport::RunHostTool("mcopy", {"-i", image_, scratch / from, to}).status, 0) << to;
  std::string identity;
  ASSERT_EQ(kernel::FileIdentityText("A:\\~DU00001.$$$", identity), 0);
  const std::string record = RecordPath("A:\\~DU00001.$$$");
  scratch.Write("record", "from=A:\\~DU00001.$$$\nto=A:\\ONE.TXT\nidentity=" + identity + "\n");
  std::filesystem::copy_file(scratch / "record", record);
  // A record of this image that is not its temporary's own goes, the temporary in flight or not.
  const std::string otherRecord = RecordPath("A:\\~DU00002.$$$");
  const std::string thisImage = identity.substr(0, identity.rfind(':', identity.rfind(':') - 1));
  scratch.Write("other-record", "from=A:\\~DU00002.$$$\nto=A:\\TWO.TXT\nidentity=" + thisImage + ":1:0\n");
  std::filesystem::copy_file(scratch / "other-record", otherRecord);
  const int elsewhere = open(image_.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(elsewhere, 0);
  ASSERT_TRUE(LockEntryMark(elsewhere, F_WRLCK, 0));
  ASSERT_TRUE(LockEntryMark(elsewhere, F_WRLCK, 2));
  // The writer has not deleted the older file yet; then it has.
  for (const bool olderThere : {true, false}) {
    SCOPED_TRACE(olderThere ? "before the delete" : "after the delete");
    if (!olderThere) {
      ASSERT_EQ(kernel::Delete("A:\\ONE.TXT"), 0);
    }
    dos::RemoveModuleTemporaries("A:\\");
    EXPECT_EQ(Find("A:\\*.*", 0x17), olderThere ? (std::vector<std::string>{"~DU00001.$$$", "ONE.TXT", "~DU00002.$$$"})
                                                 : (std::vector<std::string>{"~DU00001.$$$", "~DU00002.$$$"}));
    EXPECT_EQ(ReadFile("A:\\~DU00001.$$$"), "complete copy");
    EXPECT_TRUE(std::filesystem::exists(record));
    EXPECT_FALSE(std::filesystem::exists(otherRecord));
  }
  // The writer is stopped before its rename: its mark goes, its record stays.
  close(elsewhere);
  dos::RemoveModuleTemporaries("A:\\");
  EXPECT_EQ(Find("A:\\*.*", 0x17), (std::vector<std::string>{"ONE.TXT"}));
  EXPECT_EQ(ReadFile("A:\\ONE.TXT"), "complete copy");
  EXPECT_FALSE(std::filesystem::exists(record));
  EXPECT_TRUE(testsupport::FsckClean(image_));
}

// The records of replaces under way in the state folder (not the new file a record is
// written into before it is renamed whole, ".NAME.PID.HEX").
std::vector<std::string> PendingRecords() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(std::getenv("XDG_STATE_HOME")) + "/dosutil", error))
    if (const std::string name = entry.path().filename().string(); name.front() != '.') names.push_back(name);
  return names;
}

// A replace of from by to on the image stopped by kill -9 after its record was written and
// before the older file was deleted: a second instance, forked, replaces while the image's
// run lock is held shared here, as by another instance's run of reads: its own reads go
// on, but its first run of writes cannot, so that it cannot get past its record. True once
// the record was there (within ten seconds) and the replace killed.
::testing::AssertionResult StopReplaceAfterItsRecord(const std::string& image, const std::string& from, const std::string& to) {
  const int held = open(image.c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>((std::uint64_t{1} << 62) - 1);
  lock.l_len = 1;
  if (held < 0 || fcntl(held, F_OFD_SETLK, &lock) != 0) return ::testing::AssertionFailure() << "the image's run lock";
  const std::size_t before = PendingRecords().size();
  const pid_t pid = fork();
  if (pid == 0) {
    dos::ReplaceFile(from, to);
    _exit(0);
  }
  bool recorded = false;
  for (int waited = 0; pid > 0 && waited < 10000 && !recorded; waited += 5) {
    recorded = PendingRecords().size() > before;
    if (!recorded) usleep(5000);
  }
  if (pid > 0) kill(pid, SIGKILL);
  int status = 0;
  const bool killed = pid > 0 && waitpid(pid, &status, 0) == pid && WIFSIGNALED(status);
  close(held);
  if (!recorded) return ::testing::AssertionFailure() << "no record of the replace within 10 s";
  if (!killed) return ::testing::AssertionFailure() << "the replace ended by itself: " << status;
  return ::testing::AssertionSuccess();
}

// Two instances, each with another image under A:, and one of them, the first's image
// under B: too. A replace on the first image stopped between the delete of the older file
// and the rename keeps its record through the second instance's sweep of its own A: (whose
// temporary of the same name, left by a stop, goes), and the first image's sweep under
// another letter finishes it; nothing else on either image changes.
TEST_F(Temporaries, AStoppedReplacesRecordBelongsToItsImageNotToTheLetter) {
  std::filesystem::create_directories(std::string(std::getenv("XDG_STATE_HOME")) + "/dosutil");
  const std::string second = scratch / "b.img";
  platform::drives::TrashReport report;
  ASSERT_EQ(drives::FormatImage(second, false, *drives::FindDiskFormat("1.44M"), report), 0);
  scratch.Write("copy", "complete copy");
  scratch.Write("older", "older");
  scratch.Write("left", "left by a stop");
  scratch.Write("keep", "beside");
  for (const auto& [image, from, to] : {std::tuple{image_, "copy", "::~DU00001.$$$"}, std::tuple{image_, "older", "::ONE.TXT"},
                                        std::tuple{image_, "keep", "::KEEP.TXT"}, std::tuple{second, "left", "::~DU00001.$$$"},
                                        std::tuple{second, "keep", "::KEEP.TXT"}})
    ASSERT_EQ(testsupport::RunHostTool("mcopy", {"-i", image, scratch / from, to}).status, 0) << to;
  ASSERT_TRUE(StopReplaceAfterItsRecord(image_, "A:\\~DU00001.$$$", "A:\\ONE.TXT"));
  ASSERT_EQ(testsupport::RunHostTool("mdel", {"-i", image_, "::ONE.TXT"}).status, 0);  // the replace's delete
  const std::vector<std::string> records = PendingRecords();
  ASSERT_EQ(records.size(), 1u);
  Map({{2, scratch / "c", false, {}}, {0, second, false, {}}, {1, image_, false, {}}});
  dos::RemoveModuleTemporaries("A:\\");
  EXPECT_EQ(Find("A:\\*.*", 0x17), (std::vector<std::string>{"KEEP.TXT"}));
  EXPECT_EQ(PendingRecords(), records);
  dos::RemoveModuleTemporaries("B:\\");
  EXPECT_EQ(Find("B:\\*.*", 0x17), (std::vector<std::string>{"ONE.TXT", "KEEP.TXT"}));
  EXPECT_EQ(testsupport::RunHostTool("mtype", {"-i", image_, "::ONE.TXT"}).out, "complete copy");
  EXPECT_TRUE(PendingRecords().empty());
  for (const std::string& image : {image_, second}) {
    EXPECT_EQ(testsupport::RunHostTool("mtype", {"-i", image, "::KEEP.TXT"}).out, "beside") << image;
    EXPECT_TRUE(testsupport::FsckClean(image)) << image;
  }
}

// A replace stopped in the moment after its rename, before its record went, leaves a record
// that no longer names a temporary. A later temporary in the same entry of the image (the
// older file deleted since, a copy stopped while it was written) is not the one recorded,
// though the entry's place is the same: the sweep neither gives it the recorded name nor
// keeps the record; it goes as any temporary a stop left.
TEST_F(Temporaries, AStaleRecordIsNotTakenForALaterTemporaryInTheSameEntry) {
  std::filesystem::create_directories(std::string(std::getenv("XDG_STATE_HOME")) + "/dosutil");
  scratch.Write("copy", "complete copy");
  scratch.Write("older", "older");
  scratch.Write("partial", "part");
  for (const auto& [from, to] : {std::pair{"copy", "::~DU00001.$$$"}, std::pair{"older", "::ONE.TXT"}})
    ASSERT_EQ(testsupport::RunHostTool("mcopy", {"-i", image_, scratch / from, to}).status, 0) << to;
  std::string identity;
  ASSERT_EQ(kernel::FileIdentityText("A:\\~DU00001.$$$", identity), 0);
  ASSERT_TRUE(StopReplaceAfterItsRecord(image_, "A:\\~DU00001.$$$", "A:\\ONE.TXT"));
  const std::vector<std::string> records = PendingRecords();
  ASSERT_EQ(records.size(), 1u);
  const std::string record = std::string(std::getenv("XDG_STATE_HOME")) + "/dosutil/" + records[0];
  std::ifstream in(record, std::ios::binary);
  const std::string stale((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_NE(stale.find("identity=" + identity + "\n"), std::string::npos) << stale;
  Map({{2, scratch / "c", false, {}}, {0, image_, false, {}}});
  dos::ReplaceFile("A:\\~DU00001.$$$", "A:\\ONE.TXT");  // the rename done, then the stop
  ASSERT_FALSE(dos::DosFailed());
  std::filesystem::create_directories(std::filesystem::path(record).parent_path());
  scratch.Write("stale", stale);
  std::filesystem::copy_file(scratch / "stale", record);
  ASSERT_EQ(testsupport::RunHostTool("mdel", {"-i", image_, "::ONE.TXT"}).status, 0);
  ASSERT_EQ(testsupport::RunHostTool("mcopy", {"-i", image_, scratch / "partial", "::~DU00001.$$$"}).status, 0);
  Map({{2, scratch / "c", false, {}}, {0, image_, false, {}}});
  std::string later;
  ASSERT_EQ(kernel::FileIdentityText("A:\\~DU00001.$$$", later), 0);
  ASSERT_EQ(later, identity);  // the same entry: its place alone cannot tell the two apart
  dos::RemoveModuleTemporaries("A:\\");
  EXPECT_TRUE(Find("A:\\*.*", 0x17).empty());
  EXPECT_TRUE(PendingRecords().empty());
  EXPECT_TRUE(testsupport::FsckClean(image_));
}

// Two partitions of one hard-disk image are two media. A replace on the first, stopped by
// a module that still named its records after the drive letter (A:), left that record; A:
// now holds the second partition, where a temporary of the same name was left by a stop.
// Its sweep removes that temporary but leaves the first partition's record alone, so that
// the first partition's sweep, under A: again, still gives the complete copy its name.
TEST_F(Temporaries, ALetterRecordOfAnotherPartitionOfTheImageStays) {
  std::filesystem::create_directories(std::string(std::getenv("XDG_STATE_HOME")) + "/dosutil");
  const std::string disk = scratch / "disk.img";
  const int fd = open(disk.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 16 << 20), 0);
  close(fd);
  scratch.Write("disk.img.sfdisk", "label: dos\nunit: sectors\nstart=2048, size=8192, type=1\nstart=10240, size=8192, type=1\n");
  ASSERT_EQ(testsupport::Run({"/bin/sh", "-c", "sfdisk -q '" + disk + "' < '" + disk + ".sfdisk'"}).status, 0);
  const std::string first = disk + "@@" + std::to_string(2048 * 512), second = disk + "@@" + std::to_string(10240 * 512);
  for (const char* start : {"2048", "10240"})
    ASSERT_EQ(testsupport::RunHostTool("mkfs.fat", {"-F", "12", "--offset", start, "-h", start, disk, "4096"}).status, 0);
  scratch.Write("copy", "complete copy");
  scratch.Write("left", "left by a stop");
  ASSERT_EQ(testsupport::RunHostTool("mcopy", {"-i", first, scratch / "copy", "::~DU00001.$$$"}).status, 0);
  ASSERT_EQ(testsupport::RunHostTool("mcopy", {"-i", second, scratch / "left", "::~DU00001.$$$"}).status, 0);
  const auto mapPartition = [&](int partition) {
    drives::DriveMapping a(0, disk, false, {});
    a.partition = partition;
    Map({{2, scratch / "c", false, {}}, a});
  };
  mapPartition(1);
  std::string identity;
  ASSERT_EQ(kernel::FileIdentityText("A:\\~DU00001.$$$", identity), 0);
  scratch.Write("record", "from=A:\\~DU00001.$$$\nto=A:\\ONE.TXT\nidentity=" + identity + "\n");
  std::filesystem::copy_file(scratch / "record", RecordPath("A:\\~DU00001.$$$"));
  mapPartition(2);
  dos::RemoveModuleTemporaries("A:\\");
  EXPECT_TRUE(Find("A:\\*.*", 0x17).empty());
  EXPECT_TRUE(std::filesystem::exists(RecordPath("A:\\~DU00001.$$$"))) << "the first partition's record went";
  mapPartition(1);
  dos::RemoveModuleTemporaries("A:\\");
  EXPECT_EQ(Find("A:\\*.*", 0x17), (std::vector<std::string>{"ONE.TXT"}));
  EXPECT_EQ(testsupport::RunHostTool("mtype", {"-i", first, "::ONE.TXT"}).out, "complete copy");
  EXPECT_FALSE(std::filesystem::exists(RecordPath("A:\\~DU00001.$$$")));
}

}  // namespace
