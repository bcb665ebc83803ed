// Several media in a diskette drive: the change key's drive, the next slot, the title.

#include <gtest/gtest.h>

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
