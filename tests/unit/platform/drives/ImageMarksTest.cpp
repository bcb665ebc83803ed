// The marks of an image's temporaries in flight: one byte of the image file each, far past
// its end, held through an open of the image of their own. Two ImageMarks on one image
// are two opens of it, as two programs' are: each sees the other's marks and not its own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/drives/image/ImageMarks.h"
#include "support/TestSupport.h"

namespace {

using platform::drives::ImageMarks;
using platform::drives::InUseMark;

constexpr std::uint64_t kBase = std::uint64_t{1} << 62;

// The lock an open of its own finds on length bytes from start of the file (F_OFD_GETLK):
// F_UNLCK when there is none, else the type, start and length of the first that meets them.
struct flock LockOn(const std::string& path, std::uint64_t start, std::uint64_t length) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(start);
  lock.l_len = static_cast<off_t>(length);
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_GE(fd, 0) << path;
  EXPECT_EQ(fcntl(fd, F_OFD_GETLK, &lock), 0);
  close(fd);
  return lock;
}

class ImageMarksTest : public ::testing::Test {
 protected:
  void SetUp() override { scratch.Write("a.img", std::string(4096, 'i')); }
  std::string Image() const { return scratch / "a.img"; }
  testsupport::ScratchDir scratch;
};

TEST_F(ImageMarksTest, AMarkIsOneBytePastTheEndThatAnotherOpenCannotTakeTillItIsLetGo) {
  ImageMarks first(Image()), second(Image());
  ASSERT_EQ(first.Take(0x2620), InUseMark::kTaken);
  EXPECT_EQ(first.Take(0x2620), InUseMark::kTaken);  // its own, again
  EXPECT_EQ(second.Take(0x2620), InUseMark::kHeldElsewhere);
  EXPECT_FALSE(second.Holds(0x2620));
  const struct flock held = LockOn(Image(), 0, 0);  // any lock anywhere in the file
  EXPECT_EQ(held.l_type, F_WRLCK);
  EXPECT_EQ(static_cast<std::uint64_t>(held.l_start), kBase + 0x2620);
  EXPECT_EQ(held.l_len, 1);

  EXPECT_EQ(second.Take(0x2640), InUseMark::kTaken);  // the next entry is another file's
  EXPECT_EQ(first.Take(0x2640), InUseMark::kHeldElsewhere);
  EXPECT_EQ(LockOn(Image(), 0, kBase).l_type, F_UNLCK);  // nothing on the image's own bytes
  EXPECT_EQ(LockOn(Image(), kBase + 0x2621, 0x1F).l_type, F_UNLCK);  // nor between the two

  first.Release(0x2620);
  EXPECT_FALSE(first.Holds(0x2620));
  EXPECT_EQ(second.Take(0x2620), InUseMark::kTaken);
  second.Release(0x2620);
  EXPECT_EQ(LockOn(Image(), kBase + 0x2620, 1).l_type, F_UNLCK);
  EXPECT_EQ(LockOn(Image(), kBase + 0x2640, 1).l_type, F_WRLCK);  // the other one stays
  second.Release(0x2640);
  EXPECT_EQ(LockOn(Image(), 0, 0).l_type, F_UNLCK);

  struct stat info {};
  ASSERT_EQ(stat(Image().c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 4096);  // the image neither grew nor changed
  EXPECT_EQ(scratch.Read("a.img"), std::string(4096, 'i'));
}

TEST_F(ImageMarksTest, MarksGoWithTheirHolderAndStayOnTheFileTheyWereTakenOn) {
  ImageMarks later(Image());
  {
    ImageMarks gone(Image());
    ASSERT_EQ(gone.Take(0x2620), InUseMark::kTaken);
    ASSERT_EQ(gone.Take(0x4200), InUseMark::kTaken);
    EXPECT_EQ(later.Take(0x4200), InUseMark::kHeldElsewhere);
  }
  EXPECT_EQ(later.Take(0x2620), InUseMark::kTaken);
  EXPECT_EQ(later.Take(0x4200), InUseMark::kTaken);

  // Another file put in the image's place (a format) carries none of the old one's marks,
  // and the holder lets go of those and marks on the new file.
  scratch.Write("new.img", std::string(4096, 'n'));
  ASSERT_EQ(std::rename((scratch / "new.img").c_str(), Image().c_str()), 0);
  ImageMarks other(Image());
  EXPECT_EQ(other.Take(0x2620), InUseMark::kTaken);
  other.ReleaseAll();
  EXPECT_EQ(later.Take(0x4200), InUseMark::kTaken);
  EXPECT_FALSE(later.Holds(0x2620));
  EXPECT_EQ(other.Take(0x4200), InUseMark::kHeldElsewhere);
}

TEST_F(ImageMarksTest, WhatCannotCarryMarksIsNotMarked) {
  scratch.MakeDir("folder");
  for (const std::string& path : {scratch / "missing.img", scratch / "folder", std::string("/dev/null"), std::string()}) {
    SCOPED_TRACE(path);
    ImageMarks marks(path);
    EXPECT_EQ(marks.Take(0x2620), InUseMark::kNotKept);
    EXPECT_FALSE(marks.Holds(0x2620));
    EXPECT_TRUE(marks.Empty());
  }
}

}  // namespace
