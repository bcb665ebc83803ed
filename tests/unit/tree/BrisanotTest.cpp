/*
 * Runs the brisanot program against directory trees built in a scratch folder and checks its exit
 * status and the list file it leaves. Each test makes host folders under C or D, calls Scan, which
 * hands over the drive map and the current directory as environment strings, and then reads the
 * list back from the host side. Where the list lands depends on the current directory given to
 * Scan, so a test that changes it must look in another folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The tree scanner run as the interpreter runs it: the drive map and the current
// directories in its environment, its one argument as typed.
class BrisanotTest : public ::testing::Test {
 protected:
  // HOME has to exist before a scan, because it is the default current directory and the lists are
  // written there.
  BrisanotTest() { scratch_.MakeDir("C/HOME"); }

  testsupport::RunResult Scan(const std::string& argument, const std::string& cwd = "C:\\HOME") {
    // The slash binds tighter than the plus, so each scratch path is complete before it is
    // appended. The constructor makes nothing under A, which leaves that drive mapped to a missing
    // folder.
    const std::string drives = "C=" + scratch_ / "C" + ";D=" + scratch_ / "D" + ";A=" + scratch_ / "A" + ",size=360K";
    return testsupport::Run({std::string(DOSUTIL_TOOLS_DIR) + "/brisanot", argument},
                            {"DOSUTIL_DRIVES=" + drives, "DOSUTIL_CWD=" + cwd, "DOSUTIL_CURDIRS="});
  }
  bool Exists(const std::string& relative) const { return fs::exists(scratch_ / relative); }

  testsupport::ScratchDir scratch_;
};

TEST_F(BrisanotTest, ListsEveryDirectoryDepthFirstInNameOrder) {
  // The folders are made out of order and in mixed case, while the list is sorted by its
  // upper-case short names. A name that does not fit 8.3 is shortened: "readme.txt.d" keeps what
  // follows its last dot and becomes README~1.D.
  for (const char* dir : {"D/zeta", "D/Alpha/b2", "D/Alpha/B1/deep", "D/.hidden/inner", "D/Long Directory Name",
                          "D/MIXED.EXT", "D/Alpha/readme.txt.d"})
    scratch_.MakeDir(dir);
  scratch_.Write("D/FILE.TXT", "a file is not listed");
  scratch_.Write("D/Alpha/NOTE", "nor is this");
  const testsupport::RunResult result = Scan("D:\\LIST.TXT");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(scratch_.Read("C/HOME/LIST.TXT"),
            "D:\\ALPHA\r\n"
            "D:\\ALPHA\\B1\r\n"
            "D:\\ALPHA\\B1\\DEEP\r\n"
            "D:\\ALPHA\\B2\r\n"
            "D:\\ALPHA\\README~1.D\r\n"
            "D:\\HIDDEN~1\r\n"
            "D:\\HIDDEN~1\\INNER\r\n"
            "D:\\LONGDI~1\r\n"
            "D:\\MIXED.EXT\r\n"
            "D:\\ZETA\r\n");
}

// The drive letter picks the tree to scan, in either case, while the file goes to the current
// directory. So "d:DIRFILE1.DAT" typed in C:\HOME lists D: into C:\HOME, and the backslash in
// "C:\CDIRTREE.001" does not send the list to the root.
TEST_F(BrisanotTest, TheThreeArgumentForms) {
  scratch_.MakeDir("C/DOS");
  scratch_.MakeDir("D/WORK");
  scratch_.MakeDir("C/HOME/SUB");
  const struct {
    const char* argument;
    const char* cwd;
    const char* file;
    const char* content;
  } cases[] = {
      {"C:\\CDIRTREE.001", "C:\\HOME", "C/HOME/CDIRTREE.001", "C:\\DOS\r\nC:\\HOME\r\nC:\\HOME\\SUB\r\n"},
      {"C:CDIRTREE.001", "C:\\HOME\\SUB", "C/HOME/SUB/CDIRTREE.001", "C:\\DOS\r\nC:\\HOME\r\nC:\\HOME\\SUB\r\n"},
      {"d:DIRFILE1.DAT", "C:\\HOME", "C/HOME/DIRFILE1.DAT", "D:\\WORK\r\n"},
      {"D:DIRFILE1.DAT", "D:\\WORK", "D/WORK/DIRFILE1.DAT", "D:\\WORK\r\n"},
  };
  for (const auto& c : cases) {
    const testsupport::RunResult result = Scan(c.argument, c.cwd);
    EXPECT_EQ(result.status, 0) << c.argument << ": " << result.err;
    EXPECT_EQ(scratch_.Read(c.file), c.content) << c.argument << " in " << c.cwd;
    fs::remove(scratch_ / c.file);
  }
}

TEST_F(BrisanotTest, ReplacesAnEarlierList) {
  scratch_.MakeDir("D/ONLY");
  // Far longer than the nine bytes of the new list, so a writer that did not truncate the file
  // would leave x's behind them.
  scratch_.Write("C/HOME/DIRFILE1.DAT", std::string(5000, 'x'));
  EXPECT_EQ(Scan("D:DIRFILE1.DAT").status, 0);
  EXPECT_EQ(scratch_.Read("C/HOME/DIRFILE1.DAT"), "D:\\ONLY\r\n");
}

TEST_F(BrisanotTest, ALinkBackToAnAncestorIsListedButNotEntered) {
  scratch_.MakeDir("D/SUB/INNER");
  // Link targets are relative to the folder that holds the link: UP leads to the root of D:, SELF
  // to INNER itself and AGAIN back to SUB. Entering one of these would repeat the tree below
  // itself without end.
  fs::create_directory_symlink("..", scratch_ / "D/SUB/UP");
  fs::create_directory_symlink(".", scratch_ / "D/SUB/INNER/SELF");
  fs::create_directory_symlink("../../SUB", scratch_ / "D/SUB/INNER/AGAIN");
  scratch_.MakeDir("D/OTHER");
  fs::create_directory_symlink("../OTHER", scratch_ / "D/SUB/SIDE");
  const testsupport::RunResult result = Scan("D:DIRFILE1.DAT");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(scratch_.Read("C/HOME/DIRFILE1.DAT"),
            "D:\\OTHER\r\n"
            "D:\\SUB\r\n"
            "D:\\SUB\\INNER\r\n"
            "D:\\SUB\\INNER\\AGAIN\r\n"
            "D:\\SUB\\INNER\\SELF\r\n"
            "D:\\SUB\\SIDE\r\n"
            "D:\\SUB\\UP\r\n");
}

TEST_F(BrisanotTest, ADriveThatIsNotReadyWritesNoFile) {
  // A: is mapped to a folder that does not exist: a diskette drive without a diskette.
  scratch_.Write("C/HOME/DIRFILE1.DAT", "B:\\FROM_ANOTHER_DRIVE\r\n");
  // The failed scan must also delete the earlier list, or its B: line would be taken for the
  // contents of A:.
  const testsupport::RunResult result = Scan("A:DIRFILE1.DAT");
  EXPECT_NE(result.status, 0);
  EXPECT_FALSE(Exists("C/HOME/DIRFILE1.DAT")) << "no list may stand for the drive";
  // Q: has no entry in the drive map at all. The old list is already gone here, so this checks
  // that none is created.
  const testsupport::RunResult unmapped = Scan("Q:DIRFILE1.DAT");
  EXPECT_NE(unmapped.status, 0);
  EXPECT_FALSE(Exists("C/HOME/DIRFILE1.DAT"));
}

TEST_F(BrisanotTest, ABadArgumentChangesNothing) {
  scratch_.Write("C/HOME/CDIRTREE.001", "kept\r\n");
  // In turn: nothing, no file name (twice), no drive, a digit as the drive, and two names with a
  // directory in them. Status 2 comes before the earlier list is touched, unlike a drive that is
  // not ready, where the list is removed.
  for (const char* argument : {"", "C:", "C:\\", "CDIRTREE.001", "1:X", "C:\\SUB\\X.DAT", "C:..\\X"}) {
    EXPECT_EQ(Scan(argument).status, 2) << argument;
  }
  EXPECT_EQ(scratch_.Read("C/HOME/CDIRTREE.001"), "kept\r\n");
}

}  // namespace
