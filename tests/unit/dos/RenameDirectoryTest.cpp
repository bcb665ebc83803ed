// Renaming a directory in place: results, error numbers, and the drive's current directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ScratchDrives.h"
#include "dos/CurrentDirectory.h"
#include "dos/ServiceErrorState.h"
#include "dos/RenameDirectory.h"

namespace {

namespace fs = std::filesystem;
namespace kernel = platform::kernel;
using testsupport::kDriveC;

// The fixture gives the tests one small tree on C: with ELSE, outside WORK, as the current
// directory. The tests then look at the rename from three sides: the recorded error number, the
// directories on the host, and the current drive and directory afterwards.
class RenameDirectory : public testsupport::ServiceDrives {
 protected:
  void SetUp() override {
    ServiceDrives::SetUp();
    scratch.MakeDir("c/WORK/OLD/INNER");
    scratch.MakeDir("c/WORK/TAKEN");
    scratch.MakeDir("c/ELSE");
    WriteC("WORK/FILE.TXT", "file");
    // Being away from WORK matters: a rename that steps into the parent directory and does not
    // come back then shows up as a wrong path.
    ASSERT_EQ(kernel::ChangeDirectory("C:\\ELSE"), kernel::kOk);
  }

  bool HostDir(const std::string& relative) const { return fs::is_directory(C(relative)); }
};

TEST_F(RenameDirectory, RenamesInPlaceAndPutsTheCurrentDirectoryBack) {
  dos::RenameDirectory("C:\\WORK\\OLD", "NEW");
  EXPECT_EQ(dos::DosFailed(), 0) << dos::GetDosError();
  EXPECT_TRUE(HostDir("WORK/NEW/INNER"));
  // Together with the check for NEW above, this shows a move and not a copy.
  EXPECT_FALSE(fs::exists(C("WORK/OLD")));
  EXPECT_EQ(dos::CurrentDirectory("C:"), "\\ELSE");
  EXPECT_EQ(kernel::GetCurrentDrive(), kDriveC);
}

TEST_F(RenameDirectory, NewNameWithAnExtension) {
  dos::RenameDirectory("c:\\WORK\\OLD", "NEW.DIR");
  EXPECT_EQ(dos::DosFailed(), 0) << dos::GetDosError();
  EXPECT_TRUE(HostDir("WORK/NEW.DIR/INNER"));
}

TEST_F(RenameDirectory, RelativeToTheDrivesCurrentDirectory) {
  // OLD carries no drive and no directory, so it can only be found through this current directory,
  // as C:\WORK\OLD.
  ASSERT_EQ(kernel::ChangeDirectory("C:\\WORK"), kernel::kOk);
  dos::RenameDirectory("OLD", "NEW");
  EXPECT_EQ(dos::DosFailed(), 0) << dos::GetDosError();
  EXPECT_TRUE(HostDir("WORK/NEW"));
  EXPECT_EQ(dos::CurrentDirectory("C:"), "\\WORK");
}

TEST_F(RenameDirectory, FromAnotherDrive) {
  scratch.MakeDir("a/DISK");
  dos::RenameDirectory("A:\\DISK", "FLOPPY");
  EXPECT_EQ(dos::DosFailed(), 0) << dos::GetDosError();
  EXPECT_TRUE(fs::is_directory(Host(testsupport::kDriveA, "FLOPPY")));
  EXPECT_EQ(kernel::GetCurrentDrive(), kDriveC);
  EXPECT_EQ(dos::CurrentDirectory("A:"), "\\");
}

TEST_F(RenameDirectory, Refusals) {
  struct Case {
    const char* name;
    std::string oldName, newName;
    int error;
  };
  // Two entries sit beyond length limits: ABCDEFGH.IJKL has 13 characters against 12, and the long
  // old path has 3 + 63 = 66 against 62.
  const std::vector<Case> cases = {
      {"new name exists", "C:\\WORK\\OLD", "TAKEN", 58},
      {"new name is a file", "C:\\WORK\\OLD", "FILE.TXT", 58},
      {"old name is a file", "C:\\WORK\\FILE.TXT", "RENAMED", 76},
      {"old name missing", "C:\\WORK\\NONE", "NEW", 76},
      {"empty old name", "", "NEW", 64},
      {"empty new name", "C:\\WORK\\OLD", "", 64},
      {"new name longer than 12", "C:\\WORK\\OLD", "ABCDEFGH.IJKL", 64},
      {"new name with a backslash", "C:\\WORK\\OLD", "..\\MOVED", 64},
      {"new name with a drive", "C:\\WORK\\OLD", "A:MOVED", 64},
      {"new name with a wildcard", "C:\\WORK\\OLD", "N?W", 75},
      {"old path longer than 62", "C:\\" + std::string(63, 'X'), "NEW", 64},
      {"no such drive", "Q:\\OLD", "NEW", 77},
  };
  // The cases share one tree with no reset between them, so a refusal that changed anything on
  // disk would also upset the cases after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos::RenameDirectory(c.oldName, c.newName);
    EXPECT_EQ(dos::GetDosError(), c.error);
    EXPECT_TRUE(HostDir("WORK/OLD/INNER"));
    EXPECT_TRUE(HostDir("WORK/TAKEN"));
    EXPECT_EQ(ReadC("WORK/FILE.TXT"), "file");
    EXPECT_EQ(dos::CurrentDirectory("C:"), "\\ELSE");
    EXPECT_EQ(kernel::GetCurrentDrive(), kDriveC);
    std::vector<std::string> work;
    for (const auto& entry : fs::directory_iterator(C("WORK"))) work.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before the whole list is
    // compared; the whole list also catches stray entries.
    std::sort(work.begin(), work.end());
    EXPECT_EQ(work, (std::vector<std::string>{"FILE.TXT", "OLD", "TAKEN"}));
  }
}

TEST_F(RenameDirectory, TheCurrentDirectoryItselfIsRenamedButCannotBePutBack) {
  ASSERT_EQ(kernel::ChangeDirectory("C:\\WORK\\OLD"), kernel::kOk);
  dos::RenameDirectory("C:\\WORK\\OLD", "NEW");
  // Error 84 does not mean that nothing happened: the rename is done, but C:\WORK\OLD no longer
  // exists to return to, so the drive stays in the parent.
  EXPECT_EQ(dos::GetDosError(), 84);
  EXPECT_TRUE(HostDir("WORK/NEW/INNER"));
  EXPECT_EQ(dos::CurrentDirectory("C:"), "\\WORK");
}

TEST_F(RenameDirectory, NotReadyDriveIsAnsweredWithoutAPrompt) {
  dos::RenameDirectory("B:\\OLD", "NEW");
  EXPECT_EQ(dos::GetDosError(), 71);
}

}  // namespace
