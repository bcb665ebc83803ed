// Directory and file operations over the drives: what they change, and each failure
// raising its number with nothing changed.

#include <sys/stat.h>
#include <unistd.h>

#include "support/ScratchDrives.h"
#include "platform/kernel/DosKernel.h"
#include "rt/Files.h"

namespace {

using testsupport::RunTimeDrives;
using Numbers = std::vector<int>;
namespace kernel = platform::kernel;

class Files : public RunTimeDrives {
 protected:
  bool Exists(const std::string& relative) { return access(C(relative).c_str(), F_OK) == 0; }
  // Drive 0 means the current drive and others count from 1, so D is 4, whereas GetCurrentDrive
  // counts from 0 and gives 2 for C. The path comes back without drive or leading backslash, so
  // the root is an empty string.
  std::string CurrentDir(int drive) {
    std::string path;
    kernel::GetCurrentDirectory(drive, path);
    return path;
  }
};

TEST_F(Files, ChangeDirWithADriveLetterKeepsTheCurrentDrive) {
  scratch.MakeDir("C/DOCS/SUB");
  scratch.MakeDir("D/TOOLS");
  ASSERT_EQ(kernel::GetCurrentDrive(), 2);
  EXPECT_TRUE(rt::ChangeDir("C:\\DOCS"));
  EXPECT_EQ(CurrentDir(0), "DOCS");
  EXPECT_TRUE(rt::ChangeDir("SUB"));
  EXPECT_EQ(CurrentDir(0), "DOCS\\SUB");
  // Each drive keeps a current directory of its own: this sets the one of D, while C stays both
  // the current drive and in DOCS\SUB.
  EXPECT_TRUE(rt::ChangeDir("D:\\TOOLS"));
  EXPECT_EQ(kernel::GetCurrentDrive(), 2);
  EXPECT_EQ(CurrentDir(4), "TOOLS");
  EXPECT_EQ(CurrentDir(0), "DOCS\\SUB");
  EXPECT_TRUE(rt::ChangeDir("\\"));
  EXPECT_EQ(CurrentDir(0), "");
  EXPECT_EQ(TakeRaised(), Numbers{});
}

TEST_F(Files, MakeRenameDeleteAndRemoveChangeTheDisk) {
  EXPECT_TRUE(rt::MakeDir("C:\\NEW"));
  EXPECT_TRUE(Exists("NEW"));
  WriteC("NEW/A.TXT", "a");
  EXPECT_TRUE(rt::RenameEntry("C:\\NEW\\A.TXT", "C:\\NEW\\B.TXT"));
  EXPECT_TRUE(Exists("NEW/B.TXT"));
  EXPECT_FALSE(Exists("NEW/A.TXT"));
  EXPECT_TRUE(rt::DeleteFile("C:\\NEW\\B.TXT"));
  EXPECT_FALSE(Exists("NEW/B.TXT"));
  EXPECT_TRUE(rt::RemoveDir("C:\\NEW"));
  EXPECT_FALSE(Exists("NEW"));
  EXPECT_EQ(TakeRaised(), Numbers{});
}

TEST_F(Files, FailuresRaiseTheirNumbersAndChangeNothing) {
  scratch.MakeDir("C/FULL");
  WriteC("FULL/KEEP.TXT", "k");
  WriteC("ONE.TXT", "1");
  WriteC("TWO.TXT", "2");
  WriteC("LOCKED.TXT", "l");
  // On the host, deleting a file depends on the rights of its directory, not on the file's own
  // mode. The refusal expected below therefore has to come from the code under test.
  chmod(C("LOCKED.TXT").c_str(), 0444);
  // Made directly on the host, because D is write-protected for the run-time operations, as the
  // cases below expect.
  scratch.MakeDir("D/OLD");
  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so each case has to spell out
    // its paths as literals.
    bool (*run)();
    int number;
  } cases[] = {
      {"cd to a missing directory", [] { return rt::ChangeDir("C:\\NOSUCH"); }, rt::kRtPathNotFound},
      {"cd below a missing one", [] { return rt::ChangeDir("C:\\NO\\SUCH"); }, rt::kRtPathNotFound},
      {"cd on a drive with no diskette", [] { return rt::ChangeDir("A:\\"); }, rt::kRtDiskNotReady},
      {"md of an existing directory", [] { return rt::MakeDir("C:\\FULL"); }, rt::kRtPathFileAccessError},
      {"md below a missing one", [] { return rt::MakeDir("C:\\NO\\NEW"); }, rt::kRtPathNotFound},
      {"md on a write-protected disk", [] { return rt::MakeDir("D:\\NEW"); }, rt::kRtPermissionDenied},
      {"rd of a directory with files", [] { return rt::RemoveDir("C:\\FULL"); }, rt::kRtPathFileAccessError},
      {"rd of a missing directory", [] { return rt::RemoveDir("C:\\NOSUCH"); }, rt::kRtPathNotFound},
      {"rd on a write-protected disk", [] { return rt::RemoveDir("D:\\OLD"); }, rt::kRtPermissionDenied},
      {"rename of a missing file", [] { return rt::RenameEntry("C:\\NONE.TXT", "C:\\X.TXT"); }, rt::kRtFileNotFound},
      {"rename onto an existing file", [] { return rt::RenameEntry("C:\\ONE.TXT", "C:\\TWO.TXT"); }, rt::kRtPathFileAccessError},
      {"rename to a wildcard", [] { return rt::RenameEntry("C:\\ONE.TXT", "C:\\*.TXT"); }, rt::kRtBadFileName},
      {"delete of a missing file", [] { return rt::DeleteFile("C:\\NONE.TXT"); }, rt::kRtFileNotFound},
      {"delete of a read-only file", [] { return rt::DeleteFile("C:\\LOCKED.TXT"); }, rt::kRtPathFileAccessError},
      {"delete with an empty name", [] { return rt::DeleteFile(""); }, rt::kRtBadFileName},
      {"delete on a drive with no diskette", [] { return rt::DeleteFile("A:\\X.TXT"); }, rt::kRtDiskNotReady},
  };
  // The cases share one tree that is not rebuilt between them, so a case that wrongly changed
  // something could upset later ones. Comparing with a list of one number also catches an error
  // raised twice or left over from the case before.
  for (const Case& c : cases) {
    EXPECT_FALSE(c.run()) << c.what;
    EXPECT_EQ(TakeRaised(), Numbers{c.number}) << c.what;
  }
  // The failed changes of directory must leave C at its root.
  EXPECT_EQ(CurrentDir(0), "");
  EXPECT_EQ(ReadC("FULL/KEEP.TXT"), "k");
  EXPECT_EQ(ReadC("ONE.TXT"), "1");
  EXPECT_EQ(ReadC("TWO.TXT"), "2");
  EXPECT_EQ(ReadC("LOCKED.TXT"), "l");
  EXPECT_TRUE(access((scratch / "D/OLD").c_str(), F_OK) == 0);
  EXPECT_FALSE(access((scratch / "D/NEW").c_str(), F_OK) == 0);
  // Making C:\NO\NEW must not create the missing parent on the way.
  EXPECT_FALSE(Exists("NO"));
}

TEST_F(Files, OperationsLeaveTheCallersCriticalHandlerInPlace) {
  // The handler is a lambda without captures, so its counter has to be static. It is set to 0
  // again because a static keeps its value if the test is repeated in the same process.
  static int asked = 0;
  asked = 0;
  const kernel::CriticalHandler original = kernel::GetCriticalHandler();
  kernel::SetCriticalHandler([](int, int) {
    ++asked;
    return kernel::CriticalAction::kFail;
  });
  EXPECT_FALSE(rt::ChangeDir("A:\\"));
  EXPECT_EQ(asked, 0);  // the run-time operation did not ask; the error trap will
  // Calling the kernel directly does reach the handler. Without this step, the zero above would
  // also be seen if the run-time operation had removed the handler and never put it back.
  EXPECT_NE(kernel::ChangeDirectory("A:\\"), kernel::kOk);
  EXPECT_GT(asked, 0);  // the caller's own handler is back
  kernel::SetCriticalHandler(original);
  // Only the run-time call raises a number; the direct kernel call reports its failure through its
  // return value alone.
  EXPECT_EQ(TakeRaised(), Numbers{rt::kRtDiskNotReady});
}

}  // namespace
