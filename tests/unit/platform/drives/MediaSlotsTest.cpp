// Several media in a diskette drive: the change key's drive, the next slot, the title.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/drives/MediaSlots.h"
#include "platform/drives/ImageNames.h"
#include "platform/drives/MediaStateFile.h"
#include "platform/drives/MediaTitle.h"
#include "support/TestSupport.h"

namespace {

using namespace platform::drives;

class MediaSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearAllMedia();
  }
  void TearDown() override {
    ClearAllMedia();
  }
};

TEST_F(MediaSlotsTest, TheKeyPutsTheNextMediumInTheDriveLastUsed) {
  EXPECT_EQ(ChangeKeyDrive(), -1);
  EXPECT_EQ(MediaTitle(), "dosutil");
  SetMediaOf(0, {"/img/disk1.img", "/img/disk2.img", "-"});
  SetMediaOf(1, {"/img/b1.img", "/dirs/b2"});
  SetMediaOf(2, {"/home/user"});  // one medium: nothing to change
  EXPECT_EQ(ChangeKeyDrive(), 0);
  EXPECT_EQ(MediaTitle(), "dosutil - A: disk1.img (1/3)  B: b1.img (1/2)");
  NoteDriveUse(2);  // C: has nothing to change and does not take the key
  EXPECT_EQ(ChangeKeyDrive(), 0);
  NoteDriveUse(1);
  EXPECT_EQ(ChangeKeyDrive(), 1);
  EXPECT_EQ(NextMedium(1), 1);
  EXPECT_EQ(CurrentMediumOf(1), "/dirs/b2");
  EXPECT_EQ(NextMedium(0), 1);
  EXPECT_EQ(NextMedium(0), 2);
  EXPECT_EQ(CurrentMediumOf(0), "");  // the empty slot
  EXPECT_EQ(MediaTitle(), "dosutil - A: no diskette (3/3)  B: b2 (2/2)");
  EXPECT_EQ(NextMedium(0), 0);  // round again
  EXPECT_EQ(CurrentMediumOf(0), "/img/disk1.img");
  EXPECT_EQ(NextMedium(2), 0);
  EXPECT_EQ(CurrentMediumOf(2), "/home/user");
}

TEST_F(MediaSlotsTest, ControlCharactersOfANameNeverReachTheTitle) {
  SetMediaOf(0, {"/img/evil\x1b]2;owned\x07.img", "/img/c1\xc2\x9b" "31m.img"});
  EXPECT_EQ(MediaTitle(), "dosutil - A: evil?]2;owned?.img (1/2)");
  NextMedium(0);
  EXPECT_EQ(MediaTitle(), "dosutil - A: c1?31m.img (2/2)");
}

TEST_F(MediaSlotsTest, ImagesAreFilesOrNamesOfImages) {
  testsupport::ScratchDir scratch;
  scratch.Write("disk.bin", "x");
  scratch.MakeDir("floppy.img");  // a directory, whatever its name
  EXPECT_TRUE(NamesImage(scratch / "disk.bin"));
  EXPECT_FALSE(NamesImage(scratch / "floppy.img"));
  EXPECT_TRUE(NamesImage(scratch / "new.IMA"));
  EXPECT_TRUE(NamesImage(scratch / "new.vfd"));
  EXPECT_FALSE(NamesImage(scratch / "newdir"));
}

}  // namespace

namespace {

TEST_F(MediaSlotsTest, ProgramsShareTheSlotsThroughAFile) {
  testsupport::ScratchDir scratch;
  scratch.Write("media", "");
  SetMediaOf(0, {"/img/one.img", "/img/two.img", "-"});
  SetMediaOf(1, {"/img/b1.img", "/img/b2.img"}, 1);
  UseMediaStateFile(scratch / "media");
  EXPECT_EQ(scratch.Read("media"), "A=1\nB=2\n");
  NextMedium(0);
  EXPECT_EQ(scratch.Read("media"), "A=2\nB=2\n");
  // Another program put the empty slot into A: and the first image into B:.
  scratch.Write("media", "A=3\nB=1\n");
  EXPECT_TRUE(FollowMediaState());
  EXPECT_EQ(CurrentMediumOf(0), "");
  EXPECT_EQ(CurrentMediumOf(1), "/img/b1.img");
  EXPECT_FALSE(FollowMediaState());  // nothing new
  scratch.Write("media", "A=9\nZ=1\n");  // nonsense is passed over
  EXPECT_FALSE(FollowMediaState());
  // A line with more than a slot number is no line of the file: nothing changes.
  for (const char* junk : {"A=2x\n", "A=2 \n", "A= 2\n", "A=+2\n", "A=-1\n", "A=\n", "a=2\n", "A2\n"}) {
    scratch.Write("media", junk);
    EXPECT_FALSE(FollowMediaState()) << junk;
    EXPECT_EQ(CurrentSlotOf(0), 2) << junk;
  }
  scratch.Write("media", "B=2\nA=1");  // the last line without its line end still counts
  EXPECT_TRUE(FollowMediaState());
  EXPECT_EQ(CurrentSlotOf(0), 0);
  EXPECT_EQ(CurrentSlotOf(1), 1);
  UseMediaStateFile("");
}

}  // namespace

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(MediaSlotsTest, AProgramReadingTheFileNeverSeesPartOfIt) {
  testsupport::ScratchDir scratch;
  scratch.Write("media", "");
  std::vector<std::string> media(12, "/img/disk.img");
  SetMediaOf(0, media);
  UseMediaStateFile(scratch / "media");
  std::set<std::string> whole;
  for (int slot = 1; slot <= 12; ++slot) whole.insert("A=" + std::to_string(slot) + "\n");
  constexpr int kRewrites = 300;
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    for (int i = 0; i < kRewrites; ++i) NextMedium(0);
    std::_Exit(0);
  }
  // Read until the writer is done (at most 20 s), or a read finds part of the file.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int reads = 0, status = 0;
  std::string torn;
  bool done = false, late = false;
  while (!done && torn.empty() && !late) {
    done = waitpid(writer, &status, WNOHANG) == writer;
    const std::string text = ReadWhole(scratch / "media");
    ++reads;
    if (!whole.count(text)) torn = text.empty() ? "(nothing)" : text;
    late = std::chrono::steady_clock::now() > deadline;
  }
  if (!done) {
    kill(writer, SIGKILL);
    waitpid(writer, &status, 0);
  }
  ASSERT_FALSE(late && torn.empty()) << "the writer did not finish its " << kRewrites << " rewrites within 20 s";
  EXPECT_EQ(torn, "") << "a read after " << reads << " found part of the file";
  EXPECT_EQ(ReadWhole(scratch / "media"), "A=" + std::to_string(kRewrites % 12 + 1) + "\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), 1);
  UseMediaStateFile("");
}

TEST_F(MediaSlotsTest, TheFileIsReadAgainOnlyWhenItsStampChanged) {
  testsupport::ScratchDir scratch;
  scratch.Write("media", "A=2\n");
  SetMediaOf(0, {"/img/one.img", "/img/two.img", "/img/three.img"});
  // An old time of change: the stamp is settled once read.
  const timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (scratch / "media").c_str(), old, 0), 0);
  UseMediaStateFile(scratch / "media");  // writes A=1
  ASSERT_EQ(scratch.Read("media"), "A=1\n");
  // The same file changed in place, its size and time of change put back as they were:
  // nothing tells it from the version read last, and it is not read.
  const auto rewriteInPlace = [&](const char* text) {
    std::ofstream(scratch / "media", std::ios::binary | std::ios::in | std::ios::out) << text;
    ASSERT_EQ(utimensat(AT_FDCWD, (scratch / "media").c_str(), old, 0), 0);
  };
  rewriteInPlace("A=3\n");
  EXPECT_TRUE(FollowMediaState());  // the module's own write gave the file a new stamp
  EXPECT_EQ(CurrentSlotOf(0), 2);
  rewriteInPlace("A=2\n");
  EXPECT_FALSE(FollowMediaState());
  EXPECT_EQ(CurrentSlotOf(0), 2);
  // A new time of change, a new size, or a new file (a new inode) is read.
  scratch.Write("media", "A=2\n");
  EXPECT_TRUE(FollowMediaState());
  EXPECT_EQ(CurrentSlotOf(0), 1);
  rewriteInPlace("A=1\n\n");
  EXPECT_TRUE(FollowMediaState());
  EXPECT_EQ(CurrentSlotOf(0), 0);
  ASSERT_EQ(std::rename((scratch / "media").c_str(), (scratch / "moved").c_str()), 0);
  scratch.Write("media", "A=3\n");
  ASSERT_EQ(utimensat(AT_FDCWD, (scratch / "media").c_str(), old, 0), 0);
  EXPECT_TRUE(FollowMediaState());
  EXPECT_EQ(CurrentSlotOf(0), 2);
  UseMediaStateFile("");
}

TEST_F(MediaSlotsTest, AFileItsMakerRemovedIsNotMadeAgain) {
  testsupport::ScratchDir scratch;
  scratch.Write("media", "");
  SetMediaOf(0, {"/img/one.img", "/img/two.img"});
  UseMediaStateFile(scratch / "media");
  ASSERT_EQ(std::remove((scratch / "media").c_str()), 0);
  NextMedium(0);
  EXPECT_FALSE(std::filesystem::exists(scratch / "media"));
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
  UseMediaStateFile("");
}

}  // namespace
