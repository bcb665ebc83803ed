// A directory's entries looked at together: each as DOS sees it, in the order asked, the
// same whether the directory is small (one thread) or large (several).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/drives/DosAttribXattr.h"
#include "platform/drives/HostDirectory.h"
#include "support/TestSupport.h"

namespace drivetest {
namespace {

using namespace platform::drives;

// 2021-03-04 05:06:08 local time, and its DOS date and time worked out by hand.
constexpr std::uint16_t kDosDate = (41 << 9) | (3 << 5) | 4;
constexpr std::uint16_t kDosTime = (5 << 11) | (6 << 5) | (8 / 2);

std::time_t KnownTime() {
  std::tm local{};
  local.tm_year = 2021 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 6;
  local.tm_sec = 8;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

struct Expected {
  std::string name;
  bool shown = true;
  std::uint8_t attributes = 0;
  std::uint32_t size = 0;
  bool directory = false;
};

std::string Numbered(const char* pattern, std::size_t i) {
  char name[64];
  std::snprintf(name, sizeof name, pattern, i);
  return name;
}

class InspectEntriesTest : public ::testing::TestWithParam<std::size_t> {
 protected:
  void SetUp() override {
    scratch.MakeDir("outside");
    scratch.MakeDir("c/dir");
    root_ = open((scratch / "c").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    dir_ = open(Dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(root_, 0);
    ASSERT_GE(dir_, 0);
  }
  void TearDown() override {
    if (dir_ >= 0) close(dir_);
    if (root_ >= 0) close(root_);
  }

  std::string Dir(const std::string& name = "") const { return scratch / ("c/dir/" + name); }
  bool Mark(const std::string& name, const char* value) const {
    return setxattr(Dir(name).c_str(), "user.DOSATTRIB", value, std::strlen(value) + 1, 0) == 0;
  }
  void Date(const std::string& name) const {
    const timespec times[2] = {{KnownTime(), 0}, {KnownTime(), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Dir(name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
  }

  // Entry i of a fixture that turns through six kinds of entry, each with the attributes
  // DOS shows for it.
  Expected MakeEntry(std::size_t i) {
    Expected e;
    switch (i % 6) {
      case 0:  // hidden and system, from the attribute another tool wrote
        e.name = Numbered("f%05zu.sys", i);
        scratch.Write("c/dir/" + e.name, "");
        if (!Mark(e.name, "0x6")) xattrs_ = false;
        e.attributes = 0x06;
        break;
      case 1:  // read-only from the owner's write bit
        e.name = Numbered("f%05zu.ro", i);
        scratch.Write("c/dir/" + e.name, "ro");
        chmod(Dir(e.name).c_str(), 0444);
        e.attributes = 0x21;
        e.size = 2;
        break;
      case 2:  // hidden for its leading dot
        e.name = Numbered(".dot%05zu", i);
        scratch.Write("c/dir/" + e.name, "");
        e.attributes = 0x22;
        break;
      case 3:  // a directory, hidden by its attribute, which shows no archive bit
        e.name = Numbered("d%05zu", i);
        scratch.MakeDir("c/dir/" + e.name);
        if (!Mark(e.name, "0x22")) xattrs_ = false;
        e.attributes = 0x12;
        e.directory = true;
        break;
      case 4:  // a long name, plain
        e.name = Numbered("a long file name %05zu.text", i);
        scratch.Write("c/dir/" + e.name, std::string(i % 7, 'x'));
        e.attributes = 0x20;
        e.size = static_cast<std::uint32_t>(i % 7);
        break;
      default:  // its archive bit cleared by the attribute
        e.name = Numbered("f%05zu.arc", i);
        scratch.Write("c/dir/" + e.name, "");
        if (!Mark(e.name, "0x0")) xattrs_ = false;
        e.attributes = 0x00;
        break;
    }
    Date(e.name);
    return e;
  }

  void Check(const std::vector<Expected>& expected, const std::vector<InspectedEntry>& got) const {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const Expected& e = expected[i];
      ASSERT_EQ(got[i].shown, e.shown) << e.name;
      if (!e.shown) continue;
      EXPECT_EQ(got[i].info.attributes, e.attributes) << e.name;
      EXPECT_EQ(got[i].info.size, e.size) << e.name;
      EXPECT_EQ(got[i].info.directory, e.directory) << e.name;
      EXPECT_EQ(got[i].info.date, kDosDate) << e.name;
      EXPECT_EQ(got[i].info.time, kDosTime) << e.name;
    }
  }

  std::vector<InspectedEntry> Inspect(const std::vector<Expected>& entries) const {
    std::vector<std::string_view> names;
    for (const Expected& e : entries) names.push_back(e.name);
    std::vector<InspectedEntry> got;
    InspectEntries(root_, dir_, scratch / "c", "dir", names, got);
    return got;
  }

  testsupport::ScratchDir scratch;
  int root_ = -1, dir_ = -1;
  bool xattrs_ = true;
};

TEST_P(InspectEntriesTest, EachEntryAsDosSeesItInTheOrderAsked) {
  std::vector<Expected> expected;
  for (std::size_t i = 0; i < GetParam(); ++i) expected.push_back(MakeEntry(i));
  if (!xattrs_) GTEST_SKIP() << "no user extended attributes here";
  // A link within the drive shows its target; one that leaves the drive, a FIFO and a
  // name gone since the directory was read are not shown.
  symlink(expected[4].name.c_str(), Dir("link.txt").c_str());
  Date("link.txt");
  expected.push_back({"link.txt", true, 0x20, expected[4].size, false});
  symlink("../../outside", Dir("leak").c_str());
  expected.push_back({"leak", false});
  mkfifo(Dir("pipe").c_str(), 0600);
  expected.push_back({"pipe", false});
  expected.push_back({"gone.txt", false});
  Check(expected, Inspect(expected));
  // Looked at again, from the attributes kept the first time: the same answers.
  Check(expected, Inspect(expected));
}

// Another tool changes the attribute between two looks: the second shows the change.
TEST_P(InspectEntriesTest, AnAttributeChangedOutsideIsReadAgain) {
  std::vector<Expected> expected;
  for (std::size_t i = 0; i < GetParam(); ++i) expected.push_back(MakeEntry(i));
  if (!xattrs_) GTEST_SKIP() << "no user extended attributes here";
  Check(expected, Inspect(expected));
  // The change time moves on with the changes below only once the host's clock has ticked.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (std::size_t i = 0; i < expected.size(); i += 6) {
    ASSERT_EQ(removexattr(Dir(expected[i].name).c_str(), "user.DOSATTRIB"), 0);
    expected[i].attributes = 0x20;
  }
  for (std::size_t i = 4; i < expected.size(); i += 6) {
    ASSERT_TRUE(Mark(expected[i].name, "0x24"));
    expected[i].attributes = 0x24;
  }
  Check(expected, Inspect(expected));
}

// Entries removed and added while the look goes on: the ones that stay are shown as they
// are, a removed one is shown as it was or not at all.
TEST_P(InspectEntriesTest, EntriesRemovedOrAddedMeanwhileAreSkippedOrUnseen) {
  std::vector<Expected> expected;
  for (std::size_t i = 0; i < GetParam(); ++i) expected.push_back(MakeEntry(i));
  if (!xattrs_) GTEST_SKIP() << "no user extended attributes here";
  std::thread changer([&] {
    for (std::size_t i = 0; i < expected.size(); i += 4) {
      if (expected[i].directory)
        rmdir(Dir(expected[i].name).c_str());
      else
        unlink(Dir(expected[i].name).c_str());
      scratch.Write(Numbered("c/dir/new%05zu", i), "");
    }
  });
  const std::vector<InspectedEntry> got = Inspect(expected);
  changer.join();
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (i % 4 == 0 && !got[i].shown) continue;
    ASSERT_TRUE(got[i].shown) << expected[i].name;
    EXPECT_EQ(got[i].info.attributes, expected[i].attributes) << expected[i].name;
    EXPECT_EQ(got[i].info.size, expected[i].size) << expected[i].name;
  }
  for (std::size_t i = 0; i < expected.size(); i += 4) expected[i].shown = false;
  Check(expected, Inspect(expected));
}

// The look for a file's attribute tells "no attribute" from "no file any more": a file
// removed between the stat of a listing and that look is then not shown with made-up
// bits. Both ways of looking (by the open directory, by the path) answer alike.
TEST(DosAttribFound, TellsAnAttributeNoneAndAGoneFileApart) {
  testsupport::ScratchDir scratch;
  scratch.Write("c/marked.txt", "");
  scratch.Write("c/empty.txt", "");
  scratch.Write("c/plain.txt", "");
  const std::string marked = scratch / "c/marked.txt", empty = scratch / "c/empty.txt";
  if (setxattr(marked.c_str(), "user.DOSATTRIB", "0x6", 4, 0) != 0) GTEST_SKIP() << "no user extended attributes here";
  ASSERT_EQ(setxattr(empty.c_str(), "user.DOSATTRIB", "", 0, 0), 0);
  const int dir = open((scratch / "c").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  struct Case {
    const char* name;
    DosAttribFound found;
    std::uint8_t bits;
  };
  const Case cases[] = {
      {"marked.txt", DosAttribFound::kPresent, 0x06},
      {"empty.txt", DosAttribFound::kAbsent, 0xFF},
      {"plain.txt", DosAttribFound::kAbsent, 0xFF},
      {"gone.txt", DosAttribFound::kGone, 0xFF},
      {"plain.txt/below", DosAttribFound::kGone, 0xFF},
  };
  for (const int byDirectory : {1, 0}) {
    for (const Case& c : cases) {
      std::uint8_t bits = 0xFF;
      const std::string_view name = byDirectory ? std::string_view(c.name) : std::string_view();
      const std::string_view rel = byDirectory ? std::string_view() : std::string_view(c.name);
      EXPECT_EQ(ReadDosAttribAt(byDirectory ? dir : -1, name, false, scratch / "c", rel, bits), c.found)
          << c.name << (byDirectory ? " by the directory" : " by the path");
      EXPECT_EQ(bits, c.bits) << c.name;
    }
  }
  close(dir);
}

// Below and above the size from which several threads share the look.
INSTANTIATE_TEST_SUITE_P(SmallAndLarge, InspectEntriesTest, ::testing::Values(std::size_t{36}, std::size_t{2406}),
                         [](const auto& info) { return info.param < 100 ? "Small" : "Large"; });

}  // namespace
}  // namespace drivetest
