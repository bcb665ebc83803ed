// A new file's entry in an image's root reaches the image with the file's first run of
// writes (its first write's or its close's), not with its create: meanwhile this program's
// own requests see the file and give its slot to no other, and another program's change
// found by that first run is met as the create would have met it had it written the entry
// then: the entry goes in the slot the image has free now, unless the image holds a file
// of that name or has another layout now, and then nothing of the file is written and its
// close says so (34).

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/drives/fat/FatErrors.h"
#include "platform/drives/image/ImageMedium.h"
#include "support/HostTools.h"
#include "support/TestSupport.h"

namespace {

using namespace platform;
using namespace platform::drives;
using testsupport::RunHostTool;

class ImageNewEntryTest : public ::testing::Test {
 protected:
  std::string Fresh(const std::string& name, const char* format = "1.44M") {
    const std::string path = scratch_ / name;
    drives::TrashReport report;
    EXPECT_EQ(FormatImage(path, false, *FindDiskFormat(format), report), fat::kOk);
    return path;
  }
  // The names mdir lists in the image's root, one a line.
  static std::string Listed(const std::string& image) { return RunHostTool("mdir", {"-b", "-i", image, "::"}).out; }
  static bool Lists(const std::string& image, const std::string& name) {
    return Listed(image).find("::/" + name + "\n") != std::string::npos;
  }
  static std::string Type(const std::string& image, const std::string& name) {
    return RunHostTool("mtype", {"-i", image, "::" + name}).out;
  }
  std::string Bytes(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Another program's file, copied onto the image by mcopy.
  int Mcopy(const std::string& image, const std::string& name, const std::string& content) {
    scratch_.Write("theirs.bin", content);
    usleep(10000);  // a modification time of its own
    return RunHostTool("mcopy", {"-i", image, scratch_ / "theirs.bin", "::" + name}).status;
  }
  testsupport::ScratchDir scratch_;
};

// Two files created before either is written: each has a slot of its own, the image gets
// both entries with the first run (the second file's write), and both end whole.
TEST_F(ImageNewEntryTest, FilesCreatedBeforeAnyWriteTakeSlotsOfTheirOwn) {
  const std::string image = Fresh("two.img");
  ImageMedium medium(image, false);
  std::shared_ptr<fat::Volume> volume;
  ASSERT_EQ(medium.Mount(volume), fat::kOk);
  fat::File first, second;
  ASSERT_EQ(volume->Create({"FIRST.TXT"}, 0, fat::Stamp{}, first), fat::kOk);
  ASSERT_EQ(volume->Create({"SECOND.TXT"}, 0, fat::Stamp{}, second), fat::kOk);
  fat::DirEntry entry;
  EXPECT_EQ(volume->Stat({"FIRST.TXT"}, entry), fat::kOk);  // seen here at once
  EXPECT_EQ(volume->Stat({"SECOND.TXT"}, entry), fat::kOk);
  std::uint64_t firstAt = 0, secondAt = 0;
  ASSERT_EQ(volume->Locate({"FIRST.TXT"}, firstAt), fat::kOk);
  ASSERT_EQ(volume->Locate({"SECOND.TXT"}, secondAt), fat::kOk);
  EXPECT_NE(firstAt, secondAt);
  EXPECT_FALSE(Lists(image, "FIRST.TXT")) << Listed(image);  // nothing written yet
  EXPECT_FALSE(Lists(image, "SECOND.TXT")) << Listed(image);
  std::size_t written = 0;
  ASSERT_EQ(volume->Write(second, 0, "second", 6, written, fat::Stamp{}), fat::kOk);
  EXPECT_TRUE(Lists(image, "FIRST.TXT")) << Listed(image);  // both entries with that run
  EXPECT_TRUE(Lists(image, "SECOND.TXT")) << Listed(image);
  ASSERT_EQ(volume->Write(first, 0, "first!!", 7, written, fat::Stamp{}), fat::kOk);
  EXPECT_EQ(volume->Close(second), fat::kOk);
  EXPECT_EQ(volume->Close(first), fat::kOk);
  EXPECT_EQ(Type(image, "FIRST.TXT"), "first!!");
  EXPECT_EQ(Type(image, "SECOND.TXT"), "second");
  EXPECT_TRUE(testsupport::FsckClean(image));
  // An empty file, created and closed, is on the image too.
  fat::File empty;
  ASSERT_EQ(volume->Create({"EMPTY.TXT"}, 0, fat::Stamp{}, empty), fat::kOk);
  EXPECT_EQ(volume->Close(empty), fat::kOk);
  EXPECT_TRUE(Lists(image, "EMPTY.TXT")) << Listed(image);
  EXPECT_TRUE(testsupport::FsckClean(image));
}

// Another program changes the image between a new file's create and its first run.
TEST_F(ImageNewEntryTest, AnOutsideChangeBeforeTheFirstRunIsMetAsAtTheCreate) {
  const std::string theirs(3000, 't');
  const struct Case {
    const char* what;
    std::string theirName;  // mcopy's file; "" for a new layout written over the boot sector
    bool write, dated;
    int writeAnswer, closeAnswer;
    bool oursListed;
  } cases[] = {
      // Their file takes the slot our create had chosen: ours goes in the next free one,
      // empty, as if it had been written before theirs; the write is refused.
      {"their file in our slot, then a write", "THEIRS.TXT", true, false, fat::kInvalidDiskChange, fat::kOk, true},
      {"their file in our slot, closed unwritten", "THEIRS.TXT", false, false, 0, fat::kOk, true},
      // Dated after the create: the date waits for the close, which is refused.
      {"their file in our slot, dated and closed", "THEIRS.TXT", false, true, 0, fat::kInvalidDiskChange, true},
      // A file of our name now: no second entry of that name, theirs untouched.
      {"their file of our name", "OURS.TXT", true, false, fat::kInvalidDiskChange, fat::kInvalidDiskChange, false},
      // Another file system's layout: nothing written.
      {"another layout", "", true, false, fat::kInvalidDiskChange, fat::kInvalidDiskChange, false},
  };
  const std::string otherLayout = Bytes(Fresh("720k.img", "720K")).substr(0, 512);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string image = Fresh("outside.img");
    ImageMedium medium(image, false);
    std::shared_ptr<fat::Volume> volume;
    ASSERT_EQ(medium.Mount(volume), fat::kOk);
    fat::File file;
    ASSERT_EQ(volume->Create({"OURS.TXT"}, 0, fat::Stamp{}, file), fat::kOk);
    if (c.dated) {
      ASSERT_EQ(volume->SetDateTime(file, fat::Stamp{0x5821, 0x6000}), fat::kOk);
    }
    if (c.theirName.empty()) {
      usleep(10000);
      std::fstream disk(image, std::ios::binary | std::ios::in | std::ios::out);
      disk.write(otherLayout.data(), static_cast<std::streamsize>(otherLayout.size()));
    } else {
      ASSERT_EQ(Mcopy(image, c.theirName, theirs), 0);
    }
    const std::string afterTheirs = Bytes(image);
    if (c.write) {
      const std::string ours(2000, 'o');
      std::size_t written = 0;
      EXPECT_EQ(volume->Write(file, 0, ours.data(), ours.size(), written, fat::Stamp{}), c.writeAnswer);
      EXPECT_EQ(written, 0u);
    }
    EXPECT_EQ(volume->Close(file), c.closeAnswer);
    if (c.theirName.empty()) {
      EXPECT_EQ(Bytes(image), afterTheirs) << "written into another file system";
      continue;
    }
    EXPECT_EQ(Type(image, c.theirName), theirs);
    EXPECT_EQ(Lists(image, "OURS.TXT"), c.oursListed || c.theirName == "OURS.TXT") << Listed(image);
    if (c.oursListed) {
      EXPECT_EQ(Type(image, "OURS.TXT"), "");
    }
    EXPECT_TRUE(testsupport::FsckClean(image));
    // The change is seen by the next look, which reads the image afresh.
    std::shared_ptr<fat::Volume> fresh;
    ASSERT_EQ(medium.Mount(fresh), fat::kOk);
    EXPECT_NE(fresh, volume);
    fat::DirEntry entry;
    EXPECT_EQ(fresh->Stat({c.theirName}, entry), fat::kOk);
    EXPECT_EQ(entry.size, theirs.size());
  }
}

// A full root with one slot left, which our create takes: another program's file takes it
// on the image before our first write. Nothing of ours can go anywhere then: the write and
// the close say so, their file and every other entry stay as they were.
TEST_F(ImageNewEntryTest, TheLastRootSlotTakenMeanwhileWritesNothingOfOurs) {
  const std::string image = Fresh("full.img");
  ImageMedium medium(image, false);
  std::shared_ptr<fat::Volume> volume;
  ASSERT_EQ(medium.Mount(volume), fat::kOk);
  int made = 0;
  for (;; ++made) {
    fat::File file;
    const int created = volume->Create({"F" + std::to_string(made) + ".TXT"}, 0, fat::Stamp{}, file);
    if (created == fat::kAccessDenied) break;
    ASSERT_EQ(created, fat::kOk);
    ASSERT_EQ(volume->Close(file), fat::kOk);
    ASSERT_LT(made, 300) << "the root never filled";
  }
  ASSERT_EQ(volume->Delete({"F" + std::to_string(made - 1) + ".TXT"}), fat::kOk);
  fat::File ours;
  ASSERT_EQ(volume->Create({"OURS.TXT"}, 0, fat::Stamp{}, ours), fat::kOk);
  fat::File none;
  EXPECT_EQ(volume->Create({"MORE.TXT"}, 0, fat::Stamp{}, none), fat::kAccessDenied);  // the slot is ours here
  const std::string theirs(700, 't');
  ASSERT_EQ(Mcopy(image, "THEIRS.TXT", theirs), 0);
  const std::string before = Listed(image);
  std::size_t written = 0;
  EXPECT_EQ(volume->Write(ours, 0, "ours", 4, written, fat::Stamp{}), fat::kInvalidDiskChange);
  EXPECT_EQ(volume->Close(ours), fat::kInvalidDiskChange);
  EXPECT_EQ(Listed(image), before);
  EXPECT_FALSE(Lists(image, "OURS.TXT"));
  EXPECT_EQ(Type(image, "THEIRS.TXT"), theirs);
  EXPECT_TRUE(Lists(image, "F0.TXT"));
  EXPECT_TRUE(testsupport::FsckClean(image));
}

}  // namespace
