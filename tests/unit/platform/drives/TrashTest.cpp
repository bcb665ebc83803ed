/*
 * Checks that files go into the user's trash with a record of where they came from. Two plain
 * tests cover the escaping of paths and the text of a record. The rest use a fixture that builds a
 * small tree in a scratch directory and opens disk/, then pass that descriptor and its path to
 * TrashDirectoryContents, or a single path to TrashFile. They compare the returned report with
 * what is then on disk: the entry under data/Trash/files, its record under data/Trash/info, and
 * whatever had to stay behind. Where a move is refused, they expect an error, no entries and an
 * unchanged source.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "platform/drives/Trash.h"
#include "support/TestSupport.h"
#include "support/TrashHome.h"

namespace {

namespace fs = std::filesystem;
using platform::drives::EncodeTrashPath;

// Escaping works byte by byte with capital hex digits, so the two UTF-8 bytes of é become %C3%A9.
// The slash stays as the separator, and the percent sign is itself escaped to %25, without which a
// name holding "%20" would read back as a space.
TEST(TrashPath, KeepsUnreservedCharactersAndEncodesEveryOtherByte) {
  struct Case {
    const char* path;
    const char* encoded;
  };
  const Case cases[] = {
      {"/home/u/A.TXT", "/home/u/A.TXT"},
      {"/d/a b", "/d/a%20b"},
      {"/d/100%", "/d/100%25"},
      {"/d/x+y&z=#?", "/d/x%2By%26z%3D%23%3F"},
      {"/d/-_.!~*'()", "/d/-_.!~*'()"},
      {"/d/\xC3\xA9t\xC3\xA9", "/d/%C3%A9t%C3%A9"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeTrashPath(c.path), c.encoded) << c.path;
}

TEST(TrashInfo, IsTheFreedesktopRecordWithALocalDate) {
  // Time 0 is the epoch, written in local time. A zone behind UTC gives a date in 1969 (five hours
  // behind: 1969-12-31T19:00:00), which is why the pattern takes the sixties as well as the
  // seventies.
  const std::string text = platform::drives::TrashInfoText("/d/a b", 0);
  EXPECT_TRUE(std::regex_match(text, std::regex("\\[Trash Info\\]\nPath=/d/a%20b\nDeletionDate="
                                                "(19[67][0-9])-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\n")))
      << text;
}

class TrashContentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.Write("disk/A.TXT", "first");
    scratch_.Write("disk/SUB/INNER.TXT", "inner");
    scratch_.Write("disk/.keep-me", "kept");
    scratch_.Write("beside/OTHER.TXT", "untouched");
    dir_ = open((scratch_ / "disk").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir_, 0);
  }
  void TearDown() override { close(dir_); }

  // Declared before trash_, whose initializer takes it: members are built in this order and
  // destroyed in reverse.
  testsupport::ScratchDir scratch_;
  testsupport::TrashHome trash_{scratch_};
  int dir_ = -1;
};

TEST_F(TrashContentsTest, MovesEveryEntryButTheKeptOnesWithARecordNamingItsPlace) {
  const auto report = platform::drives::TrashDirectoryContents(dir_, scratch_ / "disk", {".keep-me"});
  ASSERT_EQ(report.error, 0);
  EXPECT_EQ(report.trashDir, trash_.Dir());
  ASSERT_EQ(report.entries.size(), 2u);
  // The report is expected to hold resolved paths, so the expected ones are resolved too;
  // otherwise a scratch directory reached through a link would not match.
  const std::string disk = fs::canonical(scratch_ / "disk").string();
  EXPECT_EQ(report.entries[0].original, disk + "/A.TXT");
  EXPECT_EQ(report.entries[0].trashed, trash_.Files("A.TXT"));
  EXPECT_EQ(report.entries[1].original, disk + "/SUB");

  EXPECT_EQ(scratch_.Read("data/Trash/files/A.TXT"), "first");
  EXPECT_EQ(scratch_.Read("data/Trash/files/SUB/INNER.TXT"), "inner");
  EXPECT_NE(scratch_.Read("data/Trash/info/A.TXT.trashinfo").find("\nPath=" + disk + "/A.TXT\n"), std::string::npos);
  EXPECT_NE(scratch_.Read("data/Trash/info/SUB.trashinfo").find("\nPath=" + disk + "/SUB\n"), std::string::npos);
  // What was kept, and what lies beside the directory, stay.
  EXPECT_EQ(scratch_.Read("disk/.keep-me"), "kept");
  EXPECT_FALSE(fs::exists(scratch_ / "disk/A.TXT"));
  EXPECT_FALSE(fs::exists(scratch_ / "disk/SUB"));
  EXPECT_EQ(scratch_.Read("beside/OTHER.TXT"), "untouched");
  // The trash directories are the user's own.
  struct stat info;
  ASSERT_EQ(stat(trash_.Dir().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(TrashContentsTest, ANameTheTrashHoldsAlreadyGetsANumberAndItsOwnRecord) {
  // A.TXT is taken by a file and its record, A.2.TXT by a record alone. Either is enough to rule a
  // name out, so the entry ends up as A.3.TXT and the stray record stays as it was.
  scratch_.Write("data/Trash/files/A.TXT", "older");
  scratch_.Write("data/Trash/info/A.TXT.trashinfo", "[Trash Info]\nPath=/elsewhere/A.TXT\n");
  scratch_.Write("data/Trash/info/A.2.TXT.trashinfo", "[Trash Info]\nPath=/a/record/without/its/file\n");
  const auto report = platform::drives::TrashDirectoryContents(dir_, scratch_ / "disk", {".keep-me"});
  ASSERT_EQ(report.error, 0);
  EXPECT_EQ(report.entries[0].trashed, trash_.Files("A.3.TXT"));
  EXPECT_EQ(scratch_.Read("data/Trash/files/A.TXT"), "older");
  EXPECT_EQ(scratch_.Read("data/Trash/files/A.3.TXT"), "first");
  EXPECT_NE(scratch_.Read("data/Trash/info/A.3.TXT.trashinfo").find("/disk/A.TXT\n"), std::string::npos);
  EXPECT_EQ(scratch_.Read("data/Trash/info/A.2.TXT.trashinfo"), "[Trash Info]\nPath=/a/record/without/its/file\n");
}

// A file in the trash without its record (one left by another program) is not replaced:
// the entry goes under the next free name, with its record.
TEST_F(TrashContentsTest, AFileTheTrashHoldsWithoutARecordStays) {
  scratch_.Write("data/Trash/files/A.TXT", "older, without a record");
  for (const bool keepingIt : {false, true}) {
    SCOPED_TRACE(keepingIt ? "kept in its place" : "moved");
    const auto report = platform::drives::TrashFile(scratch_ / "disk/A.TXT", keepingIt);
    ASSERT_EQ(report.error, 0);
    ASSERT_EQ(report.entries.size(), 1u);
    // The passes build on each other: the first moves the file to A.2.TXT, so the second, finding
    // A.TXT and A.2.TXT taken, gives A.3.TXT.
    const std::string given = keepingIt ? "A.3.TXT" : "A.2.TXT";
    EXPECT_EQ(report.entries[0].trashed, trash_.Files(given));
    EXPECT_EQ(scratch_.Read("data/Trash/files/A.TXT"), "older, without a record");
    EXPECT_EQ(scratch_.Read("data/Trash/files/" + given), "first");
    EXPECT_NE(scratch_.Read("data/Trash/info/" + given + ".trashinfo").find("/disk/A.TXT\n"), std::string::npos);
    // A record under the plain name would wrongly describe the older file, so none may be left
    // from trying that name.
    EXPECT_FALSE(fs::exists(scratch_ / "data/Trash/info/A.TXT.trashinfo"));
    // The move took the source away; it is written again for the second pass.
    if (!keepingIt) scratch_.Write("disk/A.TXT", "first");
  }
}

TEST_F(TrashContentsTest, AnEmptyDirectoryMakesNoTrash) {
  // The only entry in beside/ is on the keep list, so there is nothing to move and not even the
  // trash directory may be created.
  const int empty = open((scratch_ / "beside").c_str(), O_RDONLY | O_DIRECTORY);
  const auto report = platform::drives::TrashDirectoryContents(empty, scratch_ / "beside", {"OTHER.TXT"});
  close(empty);
  EXPECT_EQ(report.error, 0);
  EXPECT_TRUE(report.entries.empty());
  EXPECT_FALSE(fs::exists(trash_.Dir()));
}

TEST_F(TrashContentsTest, ATrashInsideTheDirectoryStaysWithWhatLeadsToIt) {
  // The trash lies at disk/data/Trash: emptying disk/ keeps data/ and takes the rest.
  setenv("XDG_DATA_HOME", (scratch_ / "disk/data").c_str(), 1);
  scratch_.Write("disk/data/OTHER.DAT", "beside the trash");
  const auto report = platform::drives::TrashDirectoryContents(dir_, scratch_ / "disk", {});
  ASSERT_EQ(report.error, 0);
  EXPECT_EQ(report.entries.size(), 3u);  // .keep-me, A.TXT, SUB
  EXPECT_EQ(scratch_.Read("disk/data/Trash/files/A.TXT"), "first");
  EXPECT_EQ(scratch_.Read("disk/data/OTHER.DAT"), "beside the trash");
  EXPECT_FALSE(fs::exists(scratch_ / "disk/SUB"));
}

// Following the link would put the files in elsewhere/, so the call must fail before it writes
// anything there or takes anything from disk/.
TEST_F(TrashContentsTest, AHomeTrashThatIsALinkStopsEverything) {
  scratch_.MakeDir("data");
  scratch_.MakeDir("elsewhere");
  fs::create_directory_symlink(scratch_ / "elsewhere", scratch_ / "data/Trash");
  const auto report = platform::drives::TrashDirectoryContents(dir_, scratch_ / "disk", {});
  EXPECT_NE(report.error, 0);
  EXPECT_TRUE(report.entries.empty());
  EXPECT_TRUE(fs::is_empty(scratch_ / "elsewhere"));
  EXPECT_EQ(scratch_.Read("disk/A.TXT"), "first");
  EXPECT_EQ(scratch_.Read("disk/SUB/INNER.TXT"), "inner");
}

TEST_F(TrashContentsTest, ANameTooLongForItsRecordGoesUnderAShortenedUniqueName) {
  // Both names fit the usual limit of 255 bytes, but ".trashinfo" adds 10, making 260 and 261.
  // They share their first 240 bytes, so cutting the end off alone could give both the same name.
  const std::string stem(240, 'n');
  const std::string one = stem + "-first.DAT", two = stem + "-second.DAT";  // 250 and 251 bytes
  scratch_.Write("disk/" + one, "one");
  scratch_.Write("disk/" + two, "two");
  const auto report = platform::drives::TrashDirectoryContents(dir_, scratch_ / "disk", {".keep-me"});
  ASSERT_EQ(report.error, 0) << report.failedName;
  ASSERT_EQ(report.entries.size(), 4u);
  const std::string disk = fs::canonical(scratch_ / "disk").string();
  std::set<std::string> given;
  for (const auto& entry : report.entries) {
    const std::string name = fs::path(entry.trashed).filename().string();
    given.insert(name);
    EXPECT_LE(name.size() + std::string(".trashinfo").size(), 255u) << name;
    // The record names the full original path.
    const std::string record = scratch_.Read("data/Trash/info/" + name + ".trashinfo");
    EXPECT_NE(record.find("\nPath=" + EncodeTrashPath(entry.original) + "\n"), std::string::npos) << name;
  }
  EXPECT_EQ(given.size(), 4u);  // no two share a name
  EXPECT_EQ(report.entries[0].original, disk + "/A.TXT");
  EXPECT_TRUE(given.count("A.TXT"));
  for (const auto& entry : report.entries) {
    const std::string name = fs::path(entry.trashed).filename().string();
    if (entry.original == disk + "/" + one) {
      // The shortened name keeps at least the first 200 bytes and the extension, so it stays
      // recognizable.
      EXPECT_EQ(name.substr(0, 200), stem.substr(0, 200));
      EXPECT_EQ(name.substr(name.size() - 4), ".DAT");
      EXPECT_EQ(scratch_.Read("data/Trash/files/" + name), "one");
    }
    if (entry.original == disk + "/" + two) {
      EXPECT_EQ(scratch_.Read("data/Trash/files/" + name), "two");
    }
  }
  EXPECT_FALSE(fs::exists(scratch_ / ("disk/" + one)));
}

// An entry that cannot be renamed into the trash (a mount point; for a user other than
// root also a directory it may not write) stops the move before anything goes.
TEST_F(TrashContentsTest, NothingMovesWhenOneEntryCannotGo) {
  scratch_.MakeDir("disk/MNT");
  int outcome = -1;
  if (geteuid() != 0) {
    // Moving a directory to another parent changes its ".." entry, which needs write permission on
    // the directory itself. Root passes that check, hence the mount in the other branch. The mode
    // is put back before any expectation so that SUB can be cleaned up.
    chmod((scratch_ / "disk/SUB").c_str(), 0555);
    const auto report = platform::drives::TrashDirectoryContents(dir_, scratch_ / "disk", {});
    chmod((scratch_ / "disk/SUB").c_str(), 0755);
    outcome = report.entries.empty() && report.error != 0 && report.failedName == "SUB" ? 0 : 1;
  } else {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {  // a mount of its own, seen by this child alone
      // Making the mounts private keeps the tmpfs from spreading to the parent's namespace. Exit
      // code 77 means the setup was not permitted, and the parent turns it into a skip.
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tmpfs", (scratch_ / "disk/MNT").c_str(), "tmpfs", 0, nullptr) != 0)
        _exit(77);
      // The inherited dir_ was opened before unshare() and still refers to the old mount, where
      // MNT is an ordinary directory.
      const int disk = open((scratch_ / "disk").c_str(), O_RDONLY | O_DIRECTORY);  // seen through the new mounts
      const auto report = platform::drives::TrashDirectoryContents(disk, scratch_ / "disk", {});
      // Failed expectations in the child would not reach the parent's test result, so the verdict
      // travels as the exit code. _exit() also skips destructors, leaving the cleanup of the
      // scratch tree to the parent.
      _exit(report.entries.empty() && report.error == EXDEV && report.failedName == "MNT" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    outcome = WEXITSTATUS(status);
    if (outcome == 77) GTEST_SKIP() << "no mount namespace here";
  }
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(scratch_.Read("disk/A.TXT"), "first");
  EXPECT_EQ(scratch_.Read("disk/.keep-me"), "kept");
  EXPECT_EQ(scratch_.Read("disk/SUB/INNER.TXT"), "inner");
  EXPECT_FALSE(fs::exists(trash_.Files("A.TXT")));
}

TEST_F(TrashContentsTest, AFileKeptInItsPlaceGetsASecondNameInTheTrash) {
  const auto report = platform::drives::TrashFile(scratch_ / "disk/A.TXT", true);
  ASSERT_EQ(report.error, 0);
  EXPECT_EQ(scratch_.Read("disk/A.TXT"), "first");
  EXPECT_EQ(scratch_.Read("data/Trash/files/A.TXT"), "first");
  // Two links to one inode show that the trash holds a hard link and not a copy.
  EXPECT_EQ(fs::hard_link_count(scratch_ / "disk/A.TXT"), 2u);
  EXPECT_NE(scratch_.Read("data/Trash/info/A.TXT.trashinfo").find("/disk/A.TXT\n"), std::string::npos);
}

}  // namespace
