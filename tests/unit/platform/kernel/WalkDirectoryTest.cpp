#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/DosKernel.h"
#include "support/ScratchDrives.h"

namespace {

namespace fs = std::filesystem;
namespace kernel = platform::kernel;

class WalkDirectoryTest : public testsupport::KernelDrives {
 protected:
  void SetUp() override {
    testsupport::KernelDrives::SetUp();
    scratch.Write("c/DOCS/REPORT.TXT", "twelve bytes");
    scratch.Write("c/DOCS/.hidden.txt", "h");
    scratch.Write("c/DOCS/PLAN.DOC", "plan");
    scratch.Write("c/DOCS/a long name.txt", "long");
    scratch.MakeDir("c/DOCS/OLD");
    scratch.MakeDir("c/DOCS/.cache");
    scratch.Write("c/DOCS/.dosutil-medium", "size=360K\n");  // only the root's is the medium's record
    fs::create_directory_symlink("OLD", scratch / "c/DOCS/LINKDIR");
    fs::create_symlink("PLAN.DOC", scratch / "c/DOCS/LINK.DOC");
  }
  std::vector<std::string> subdirs;
  std::vector<kernel::FindData> matches;
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& m : matches) names.push_back(m.name);
    return names;
  }
};

TEST_F(WalkDirectoryTest, OneReadGivesTheSubdirectoriesAndTheMatchingFiles) {
  ASSERT_EQ(kernel::WalkDirectory("C:\\DOCS", "*.TXT", subdirs, matches), kernel::kOk);
  std::sort(subdirs.begin(), subdirs.end());
  EXPECT_EQ(subdirs, (std::vector<std::string>{"CACHE~1", "LINKDIR", "OLD"}));
  std::vector<std::string> names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ALONGN~1.TXT", "HIDDEN~1.TXT", "REPORT.TXT"}));
  for (const auto& m : matches) {
    if (m.name == "REPORT.TXT") {
      EXPECT_EQ(m.size, 12u);
    }
    if (m.name == "HIDDEN~1.TXT") {
      EXPECT_TRUE(m.attributes & kernel::kAttrHidden);
    }
    // The same names and sizes as a search finds.
    kernel::FindData found;
    ASSERT_EQ(kernel::FindFirst("C:\\DOCS\\" + m.name, 0x06, found), 0) << m.name;
    EXPECT_EQ(found.size, m.size);
    EXPECT_EQ(found.date, m.date);
  }
}

TEST_F(WalkDirectoryTest, AnEmptyPatternListsOnlySubdirectoriesAndAFileIsNoDirectory) {
  ASSERT_EQ(kernel::WalkDirectory("C:\\", "", subdirs, matches), kernel::kOk);
  EXPECT_EQ(subdirs, std::vector<std::string>{"DOCS"});
  EXPECT_TRUE(matches.empty());
  ASSERT_EQ(kernel::WalkDirectory("C:\\DOCS", "*.DOC", subdirs, matches), kernel::kOk);
  std::vector<std::string> names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"LINK.DOC", "PLAN.DOC"}));
  // Below the root a file of the medium record's name is an ordinary file.
  ASSERT_EQ(kernel::WalkDirectory("C:\\DOCS", "*", subdirs, matches), kernel::kOk);
  EXPECT_EQ(Names(), std::vector<std::string>{"DOSUTI~1"});
  EXPECT_EQ(kernel::WalkDirectory("C:\\DOCS\\PLAN.DOC", "*.*", subdirs, matches), kernel::kPathNotFound);
  EXPECT_EQ(kernel::WalkDirectory("C:\\NONE", "*.*", subdirs, matches), kernel::kPathNotFound);
}

// A walk goes down by the names the walk above it has just read; what changed outside since
// is found out by the host, and the way never leaves the drive.
TEST_F(WalkDirectoryTest, ADirectoryChangedOutsideAfterItsParentWasReadIsWalkedAsItIsNow) {
  scratch.MakeDir("outside");
  scratch.Write("outside/SECRET.TXT", "not the drive's");
  ASSERT_EQ(kernel::WalkDirectory("C:\\", "", subdirs, matches), kernel::kOk);
  ASSERT_EQ(kernel::WalkDirectory("C:\\DOCS", "*.TXT", subdirs, matches), kernel::kOk);
  fs::rename(scratch / "c/DOCS", scratch / "c/PAPERS");
  EXPECT_EQ(kernel::WalkDirectory("C:\\DOCS", "*.TXT", subdirs, matches), kernel::kPathNotFound);
  ASSERT_EQ(kernel::WalkDirectory("C:\\PAPERS", "REPORT.TXT", subdirs, matches), kernel::kOk);
  EXPECT_EQ(Names(), std::vector<std::string>{"REPORT.TXT"});
  // The same name, now a link out of the drive: not walked, and nothing outside is listed.
  fs::create_directory_symlink(scratch / "outside", scratch / "c/DOCS");
  EXPECT_EQ(kernel::WalkDirectory("C:\\DOCS", "*.TXT", subdirs, matches), kernel::kPathNotFound);
  EXPECT_TRUE(matches.empty());
  // A file where the directory was.
  fs::remove(scratch / "c/DOCS");
  scratch.Write("c/DOCS", "a file");
  EXPECT_EQ(kernel::WalkDirectory("C:\\DOCS", "*.*", subdirs, matches), kernel::kPathNotFound);
  EXPECT_EQ(kernel::WalkDirectory("C:\\PAPERS\\OLD", "*.*", subdirs, matches), kernel::kOk);
}

TEST_F(WalkDirectoryTest, ADriveThatIsNotReadyFailsAsNotReady) {
  Map({{0, scratch / "missing", false, "360K"}});
  EXPECT_EQ(kernel::WalkDirectory("A:\\", "*.*", subdirs, matches), kernel::kNotReady);
}

// While a walk keeps its path only, its next read lets go of the tables off its path, also
// those a file listing made, and of no table on it: a table let go is made again from the
// names there now, so the one name left of two that shared a base takes the first tail,
// where a kept table keeps its second.
TEST_F(WalkDirectoryTest, TheTablesOffTheWalksPathAreLetGoAlsoThoseOfAListing) {
  for (const std::string dir : {"c/LEFT", "c/LEFT/BELOW", "c/KEPT"}) {
    scratch.Write(dir + "/a long file name.txt", "n");
    scratch.Write(dir + "/a long file nest.txt", "nest");
  }
  {
    const kernel::WalkKeepsItsPathOnly pathOnly;
    kernel::FindData listed;
    ASSERT_EQ(kernel::FindFirst("C:\\LEFT\\*.TXT", 0, listed), kernel::kOk);
    ASSERT_EQ(kernel::WalkDirectory("C:\\LEFT\\BELOW", "*.TXT", subdirs, matches), kernel::kOk);
    ASSERT_EQ(kernel::FindFirst("C:\\KEPT\\*.TXT", 0, listed), kernel::kOk);
    for (const std::string dir : {"c/LEFT", "c/LEFT/BELOW", "c/KEPT"})
      fs::remove(scratch / (dir + "/a long file name.txt"));
    ASSERT_EQ(kernel::WalkDirectory("C:\\KEPT", "*.TXT", subdirs, matches), kernel::kOk);
  }
  struct Case {
    const char* path;
    int error;
  };
  const Case cases[] = {
      {"C:\\LEFT\\ALONGF~1.TXT", 0},        {"C:\\LEFT\\ALONGF~2.TXT", 2},
      {"C:\\LEFT\\BELOW\\ALONGF~1.TXT", 0}, {"C:\\LEFT\\BELOW\\ALONGF~2.TXT", 2},
      {"C:\\KEPT\\ALONGF~1.TXT", 2},        {"C:\\KEPT\\ALONGF~2.TXT", 0},
  };
  for (const Case& c : cases) {
    kernel::FindData found;
    EXPECT_EQ(kernel::FindFirst(c.path, 0, found), c.error) << c.path;
    if (c.error == 0) {
      EXPECT_EQ(found.size, 4u) << c.path;  // a long file nest.txt
    }
  }
}

// Descriptors of this process open on the drive's own directory.
int OpenOnDrive(const std::string& drive) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(entry.path(), error) == fs::path(drive)) ++count;
  }
  return count;
}

// A walk keeps the drive's root open from one request to the next, sees outside changes as
// any walk does, and leaves nothing open on the disk once it is done.
TEST_F(WalkDirectoryTest, AWalkHoldingTheDriveOpenSeesChangesAndLetsGoAtTheEnd) {
  const std::string drive = fs::canonical(C()).string();
  ASSERT_EQ(OpenOnDrive(drive), 0);
  {
    const kernel::DrivesHeldOpen held;
    ASSERT_EQ(kernel::WalkDirectory("C:\\DOCS", "*.TXT", subdirs, matches), kernel::kOk);
    EXPECT_EQ(OpenOnDrive(drive), 1);  // the root, between requests
    scratch.Write("c/DOCS/LATER.TXT", "later");
    matches.clear();
    subdirs.clear();
    ASSERT_EQ(kernel::WalkDirectory("C:\\DOCS", "*.TXT", subdirs, matches), kernel::kOk);
    std::vector<std::string> names = Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "LATER.TXT"), names.end());
    EXPECT_EQ(OpenOnDrive(drive), 1);
  }
  EXPECT_EQ(OpenOnDrive(drive), 0);
  // Without a holder every request lets go of the root again.
  ASSERT_EQ(kernel::WalkDirectory("C:\\DOCS", "*.TXT", subdirs, matches), kernel::kOk);
  EXPECT_EQ(OpenOnDrive(drive), 0);
}

// While a walk keeps its path only, the 8.3 table of a directory it has left is let go, so
// its aliases come out afresh as a first read gives them (in byte order of the host names),
// and the table of a directory above the one read stays, its aliases as they were. Once the
// walk is done every table stays again, as the module keeps them (the last case follows
// walks that kept their path only).
TEST_F(WalkDirectoryTest, AWalkThatKeepsItsPathOnlyLetsGoOfTheDirectoriesItHasLeft) {
  const struct {
    const char* top;
    bool pathOnly;
    const char* between;   // the walk's read before the directory is read again
    const char* firstAlias;  // the host name LONGNA~1 stands for then
  } cases[] = {
      {"LEFT", true, "C:\\LEFTOVER", "longname a"},  // its name begins with the one left
      {"ABOVE", true, "C:\\ABOVE\\SUB", "longname one"},
      {"MODULE", false, "C:\\DOCS", "longname one"},
  };
  scratch.MakeDir("c/LEFTOVER");
  for (const auto& c : cases) {
    const std::string top = std::string("C:\\") + c.top;
    scratch.MakeDir(std::string("c/") + c.top + "/longname one");
    scratch.MakeDir(std::string("c/") + c.top + "/SUB");
    std::optional<kernel::WalkKeepsItsPathOnly> pathOnly;
    if (c.pathOnly) pathOnly.emplace();
    ASSERT_EQ(kernel::WalkDirectory(top, "", subdirs, matches), kernel::kOk) << c.top;
    std::sort(subdirs.begin(), subdirs.end());
    ASSERT_EQ(subdirs, (std::vector<std::string>{"LONGNA~1", "SUB"})) << c.top;
    ASSERT_EQ(kernel::WalkDirectory(c.between, "", subdirs, matches), kernel::kOk) << c.between;
    scratch.MakeDir(std::string("c/") + c.top + "/longname a");
    ASSERT_EQ(kernel::WalkDirectory(top, "", subdirs, matches), kernel::kOk) << c.top;
    std::string host;
    ASSERT_EQ(kernel::ToHostPath(top + "\\LONGNA~1", host), kernel::kOk) << c.top;
    EXPECT_EQ(fs::path(host).filename().string(), c.firstAlias) << c.top;
    ASSERT_EQ(kernel::ToHostPath(top + "\\LONGNA~2", host), kernel::kOk) << c.top;
    EXPECT_NE(fs::path(host).filename().string(), c.firstAlias) << c.top;
  }
}

}  // namespace
