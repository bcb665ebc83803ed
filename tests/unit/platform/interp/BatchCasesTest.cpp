// Batch jobs as DOS runs them: each case is a script, its arguments, the files the drive
// starts with, and the screen text and the files the job ends with (worked out by hand
// from DOS 6.22's behaviour and texts). The files are compared whole, so that a command
// that touched a file beside the ones it should (or left a temporary behind) fails.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "platform/drives/DriveMap.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/interp/CommandInterpreter.h"
#include "platform/interp/DosEnvironment.h"
#include "platform/interp/ProgramTable.h"
#include "platform/kernel/DosKernel.h"
#include "platform/pc/Backend.h"
#include "platform/pc/DosTexts.h"
#include "platform/pc/VideoMemory.h"
#include "support/HostTools.h"
#include "support/TestSupport.h"

namespace {

namespace drives = platform::drives;
using platform::RunCommandLine;
using Files = std::map<std::string, std::string>;  // path in the drive -> content; "/" ends a directory

// Place and Found both use this mark, so a file whose whole content is a single slash cannot be
// told from a directory, and no case may hold one.
constexpr const char* kDirectory = "/";

// Cases fill this by position, so the order of the fields matters. Run adds T.BAT to the expected
// files itself, which is why the cases leave it out of the last field.
struct BatchCase {
  const char* title;
  const char* script;      // T.BAT on C:, lines ending in CR LF
  const char* arguments;   // after "T"
  Files files;             // C: before
  // A std::string rather than a plain pointer, because some cases join in a text such as
  // kInvalidDriveText.
  std::string screen;      // rows from the top, joined by "\n"
  Files after;             // C: after (the script included)
};

// Runs command lines inside the test process against two host folders that stand for A: and C:.
// The drive table, the DOS environment, the program overrides and the video memory belong to the
// process rather than to the fixture, so each test has to begin and end with them reset.
class BatchCases : public ::testing::Test {
 protected:
  void SetUp() override {
    root.MakeDir("A");
    root.MakeDir("C");
    // Drive numbers count from A, so 0 is A: and 2 is C:. The size given for A: is what the
    // free-space figures and the copy that does not fit depend on.
    drives::ConfigureDrives({{0, root / "A", false, "1.44M"}, {2, root / "C", false, ""}});
    platform::ClearDosEnvironment();
    platform::ClearProgramOverrides();
    ClearScreen();
  }
  void TearDown() override {
    platform::ClearDosEnvironment();
    platform::ClearProgramOverrides();
    // The drives are dropped here because root, a member, is destroyed after TearDown; the table
    // would otherwise still name its folders.
    drives::ConfigureDrives({});
  }

  // Rows and columns count from 1. The cursor has to go home along with the blanking, since Screen
  // takes the number of rows to read from the cursor.
  static void ClearScreen() {
    platform::Video().Fill({' ', 0x07});
    platform::Video().cursor().row = 1;
    platform::Video().cursor().col = 1;
  }

  // The rows above the cursor's, without their trailing blanks.
  static std::string Screen() {
    std::string text;
    // The cursor's own row counts only when something was written on it. With the cursor at row 3,
    // column 1, two rows are read; at row 3, column 5, three. A final line end therefore never
    // shows in an expected text.
    const int rows = platform::Video().cursor().row - 1 + (platform::Video().cursor().col > 1 ? 1 : 0);
    for (int row = 1; row <= rows; ++row) {
      std::string line;
      for (int col = 1; col <= platform::kScreenCols; ++col) line += static_cast<char>(platform::Video().At(row, col).ch);
      // A blank row gives npos and is cut to length 0; otherwise the length is the last
      // non-blank's index plus one, so "abc  " becomes 2 + 1 = 3 characters. Blanks at the end of
      // a line can thus not be checked.
      line.resize(line.find_last_not_of(' ') == std::string::npos ? 0 : line.find_last_not_of(' ') + 1);
      // The separator depends on the row and not on the text so far, so a blank first row still
      // gives the leading "\n" seen in many expected screens.
      text += (row > 1 ? "\n" : "") + line;
    }
    return text;
  }

  // The map hands out its paths in sorted order, and a directory's path is a prefix of those
  // beneath it, so "SUB" is made before "SUB/Y.DAT" is written.
  void Place(const std::string& drive, const Files& files) {
    for (const auto& [path, content] : files) {
      if (content == kDirectory) {
        root.MakeDir(drive + "/" + path);
      } else {
        root.Write(drive + "/" + path, content);
      }
    }
  }

  // Every file and directory beneath the drive's folder, by its host name.
  Files Found(const std::string& folder, const std::string& prefix = {}) {
    // Calls itself for each directory and passes the path so far as the prefix, so the keys have
    // the form Place takes: "SUB" with the directory mark, then "SUB/Y.DAT". Host names are
    // compared as they are, so their case counts too. A folder that cannot be opened gives an
    // empty map, the same as an empty folder.
    Files found;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return found;
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = folder + "/" + name;
      struct stat info {};
      // A symbolic link is not followed here, so the walk never descends through one and cannot
      // leave the folder or go round in a circle.
      lstat(path.c_str(), &info);
      if (S_ISDIR(info.st_mode)) {
        found[prefix + name] = kDirectory;
        for (auto& [inner, content] : Found(path, prefix + name + "/")) found[inner] = content;
      } else {
        // The content is taken byte for byte, so line ends and anything after a 1Ah byte are part
        // of the comparison.
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        found[prefix + name] = bytes.str();
      }
    }
    closedir(dir);
    return found;
  }

  // Neither the screen nor the drive is cleared here, so a test that runs several cases must do
  // both between them. The checks are EXPECTs, so a failing case does not stop those after it.
  void Run(const BatchCase& c) {
    SCOPED_TRACE(c.title);
    Place("C", c.files);
    root.Write("C/T.BAT", c.script);
    RunCommandLine(std::string("T ") + c.arguments);
    EXPECT_EQ(Screen(), c.screen);
    Files after = c.after;
    after["T.BAT"] = c.script;
    EXPECT_EQ(Found(root / "C"), after);
  }

  // Sets a file's or directory's last-written time to a local date and time.
  void Stamp(const std::string& relative, int year, int month, int day, int hour, int minute) {
    // The tm fields count years from 1900 and months from 0: March 2024 is stored as 124 and 2.
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    // Leaves it to mktime to find out whether daylight saving holds on that date, so DIR shows the
    // hour given here in whatever zone the test runs.
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    const utimbuf times{when, when};
    // This ASSERT leaves only Stamp; the calling test goes on after the failure is recorded.
    ASSERT_EQ(utime((root / relative).c_str(), &times), 0) << relative;
  }

  // The drives are the folders A and C in here. What a test writes directly beneath root, such as
  // a disk image, is on neither drive.
  testsupport::ScratchDir root;
};

TEST_F(BatchCases, TheBatchLanguage) {
  // Some results worked through: Labelname9 finds LABELNAMEX because both begin with the same
  // eight letters, LABELNAM. With the arguments a to k, %9 is i, and after one SHIFT %0 is a and
  // %9 is j; the loop shifts until %1 is empty, which leaves k in %0. An echoed line is preceded
  // by an empty row, hence the leading "\n" where ECHO is still on.
  const BatchCase cases[] = {
      {"ECHO and its state",
       "ECHO\r\n@ECHO OFF\r\nECHO\r\nECHO.\r\nECHO Hello,  world\r\necho on\r\n@echo off\r\n", "", {},
       "\nC:\\>ECHO\nECHO is on\nECHO is off\n\nHello,  world", {}},
      {"echoed lines show the prompt and the line as run; labels and @ lines are not shown",
       "REM %1\r\n:here\r\n@ECHO quiet\r\nCD\\\r\n", "x", {},
       "\nC:\\>REM x\nquiet\n\nC:\\>CD\\", {}},
      {"GOTO matches eight characters in any case, with or without the colon",
       "@ECHO OFF\r\nGOTO Labelname9\r\nECHO skipped\r\n:LABELNAMEX tail words\r\nECHO jumped %1\r\n"
       "GOTO :END\r\nECHO skipped too\r\n:end\r\n",
       "x", {}, "jumped x", {}},
      {"a missing label ends the whole job, a CALLing file too",
       "@ECHO OFF\r\nECHO before\r\nCALL SUB\r\nECHO never\r\n", "", {{"SUB.BAT", "GOTO nowhere\r\nECHO never\r\n"}},
       "before\nLabel not found", {{"SUB.BAT", "GOTO nowhere\r\nECHO never\r\n"}}},
      {"IF EXIST, IF NOT, string comparisons",
       "@ECHO OFF\r\nIF EXIST A.TXT ECHO a exists\r\nIF EXIST *.TXT ECHO a pattern matches\r\n"
       "IF NOT EXIST B.TXT ECHO no b\r\nIF EXIST B.TXT ECHO wrong\r\nIF EXIST SUB\\NUL ECHO sub is a directory\r\n"
       "IF EXIST SUB ECHO wrong: a directory is no file\r\nIF %1==yes ECHO first is yes\r\n"
       "IF \"%2\"==\"\" ECHO no second\r\nIF NOT %1==YES ECHO case counts\r\nIF ==x ECHO wrong\r\nIF x==x\r\n",
       "yes", {{"A.TXT", "a"}, {"SUB", kDirectory}},
       "a exists\na pattern matches\nno b\nsub is a directory\nfirst is yes\nno second\ncase counts\n"
       "Syntax error\nSyntax error",
       {{"A.TXT", "a"}, {"SUB", kDirectory}}},
      {"IF after IF, as far as a DOS line can hold them, and not without end",
       "@ECHO OFF\r\nIF 1==1 IF NOT 1==2 IF EXIST T.BAT ECHO three deep\r\n", "", {}, "three deep", {}},
      {"FOR over names and patterns",
       "@ECHO OFF\r\nFOR %%F IN (B.TXT *.DAT, C) DO ECHO item %%F\r\nFOR %%F IN (*.NONE) DO ECHO never\r\n"
       "FOR %%F IN (SUB\\*.DAT) DO ECHO path %%F\r\nFOR %%F IN (1 2) DO FOR %%G IN (3) DO ECHO x\r\n"
       "FOR %%F (1) DO ECHO x\r\nFOR %%F IN (1 2) DO IF %%F==1 GOTO out\r\nECHO not here\r\n:out\r\n"
       "for %%f in (x) do echo lower %%f %%F\r\n",
       "", {{"X.DAT", ""}, {"SUB", kDirectory}, {"SUB/Y.DAT", ""}},
       "item B.TXT\nitem X.DAT\nitem C\npath SUB\\Y.DAT\nFOR cannot be nested\nSyntax error\nlower x %F",
       {{"X.DAT", ""}, {"SUB", kDirectory}, {"SUB/Y.DAT", ""}}},
      {"SHIFT brings arguments past the ninth into view",
       "@ECHO OFF\r\nECHO %0 %9\r\nSHIFT\r\nECHO %0 %9\r\n:loop\r\nIF \"%1\"==\"\" GOTO end\r\nSHIFT\r\nGOTO loop\r\n"
       ":end\r\nECHO done %0\r\n",
       "a b c d e f g h i j k", {}, "T i\na j\ndone k", {}},
      {"SET, %NAME% and PATH",
       "@ECHO OFF\r\nSET Greeting=Hi there\r\nECHO %GREETING%, %1! 100%% %NOSUCH%.\r\nSET\r\nSET GREETING=\r\nSET\r\n"
       "SET NOEQUALS\r\nPATH\r\nPATH c:\\bin;A:\\\r\nPATH\r\nSET\r\nPATH ;\r\nPATH\r\n",
       "Bob", {},
       "Hi there, Bob! 100% .\nGREETING=Hi there\nSyntax error\nNo Path\nPATH=C:\\BIN;A:\\\nPATH=C:\\BIN;A:\\\nNo Path",
       {}},
      {"EXIT ends the job from a CALLed file",
       "@ECHO OFF\r\nCALL SUB\r\nECHO never\r\n", "", {{"SUB.BAT", "@ECHO in sub\r\n@EXIT\r\n@ECHO never\r\n"}},
       "in sub", {{"SUB.BAT", "@ECHO in sub\r\n@EXIT\r\n@ECHO never\r\n"}}},
  };
  for (const BatchCase& c : cases) {
    Run(c);
    ClearScreen();
    // Files go first because rmdir removes only empty directories. The second loop meets a parent
    // before its child, so the cases of this test may nest directories one level deep at most.
    // T.BAT stays, as the next Run writes it anew.
    for (const auto& [path, content] : c.after) {
      if (content == kDirectory) continue;
      unlink((root / ("C/" + path)).c_str());
    }
    for (const auto& [path, content] : c.after) {
      if (content == kDirectory) rmdir((root / ("C/" + path)).c_str());
    }
    // A case that sets variables, PATH or others, would otherwise change what SET and %NAME% give
    // in the next one.
    platform::ClearDosEnvironment();
  }
}

// The order of the lines carries the result. A.TXT reaches SUB as "alpha" before B.DAT replaces it
// with "beta", so the later join of SUB\A.TXT and B.DAT gives "alphabeta" and A.BAK gets "alpha".
// Source names are listed for a pattern, a directory or a join, and a join counts as one file. No
// overwrite question comes up, because the commands run from a batch file.
TEST_F(BatchCases, CopyReplacesWholeFilesAndCountsThem) {
  Run({"COPY",
       "@ECHO OFF\r\nCOPY *.TXT SUB\r\nCOPY SUB C:\\NEW\\\r\nCOPY B.DAT A.TXT\r\nCOPY NOSUCH.TXT X.TXT\r\n"
       "COPY A.TXT A.TXT\r\nCOPY SUB\\A.TXT+B.DAT SUB\\AB.TXT\r\nCOPY SUB\\A.TXT *.BAK\r\nCOPY B.DAT Q:\\\r\n",
       "", {{"A.TXT", "alpha"}, {"B.DAT", "beta"}, {"SUB", kDirectory}},
       "A.TXT\n        1 file(s) copied\nSUB\\A.TXT\nPath not found\n        0 file(s) copied\n"
       "        1 file(s) copied\nFile not found - NOSUCH.TXT\n        0 file(s) copied\n"
       "File cannot be copied onto itself\n        0 file(s) copied\nSUB\\A.TXT\nB.DAT\n        1 file(s) copied\n"
       "        1 file(s) copied\n" + std::string(platform::kInvalidDriveText) + "\n        0 file(s) copied",
       {{"A.TXT", "beta"}, {"B.DAT", "beta"}, {"A.BAK", "alpha"}, {"SUB", kDirectory}, {"SUB/A.TXT", "alpha"},
        {"SUB/AB.TXT", "alphabeta"}}});
}

// A batch line of 100,000 IFs is refused with "Syntax error" rather than followed down
// until the stack runs out, and one of 100,000 CALLs is one CALL; the job goes on.
TEST_F(BatchCases, EndlessChainsOfConditionsAndCallsEndWell) {
  std::string conditions, calls;
  for (int i = 0; i < 100000; ++i) {
    // Every condition is true, so "deep" would appear if the chain were followed to its end; its
    // absence shows that the length alone had the line refused. The two lines come to about
    // 800,000 and 500,000 characters.
    conditions += "IF 1==1 ";
    calls += "CALL ";
  }
  root.Write("C/DEEP.BAT", "@ECHO OFF\r\n" + conditions + "ECHO deep\r\n" + calls + "ECHO called\r\nECHO after\r\n");
  RunCommandLine("DEEP");
  EXPECT_EQ(Screen(), "Syntax error\ncalled\nafter");
}

// A copy that does not fit on the diskette leaves the file it would replace as it was, and
// no temporary beside it.
TEST_F(BatchCases, ACopyThatDoesNotFitLosesNothing) {
  // BIG.DAT takes 1,954 of the 2,847 clusters and OLD.DAT one, which leaves 892, or 456,704 bytes.
  // NEW.DAT needs 1,954, so it would not fit even with the cluster of OLD.DAT given back.
  root.Write("A/BIG.DAT", std::string(1000000, 'b'));
  root.Write("A/OLD.DAT", "old");
  root.Write("C/NEW.DAT", std::string(1000000, 'n'));
  // /Y is needed because this COPY is run outside a batch file, where replacing a file raises a
  // question and no keys are set up to answer it.
  RunCommandLine("COPY C:\\NEW.DAT A:\\OLD.DAT /Y");
  EXPECT_EQ(Screen(), "Insufficient disk space\n        0 file(s) copied");
  EXPECT_EQ(Found(root / "A"), (Files{{"BIG.DAT", std::string(1000000, 'b')}, {"OLD.DAT", "old"}}));
}

// Both failed REN lines give the same message, one for a name already taken and one for a missing
// source. C.DAT outlives its refused rename, so the DEL that follows succeeds and prints nothing.
TEST_F(BatchCases, DeleteAndRenameWithWildcards) {
  Run({"DEL and REN",
       "@ECHO OFF\r\nREN *.TXT *.BAK\r\nREN C.DAT A.BAK\r\nREN NOSUCH.X Y.X\r\nDEL C.DAT\r\nDEL NOSUCH.*\r\n"
       "REN KEEP.DAT SUB\\D.DAT\r\nREN KEEP.DAT\r\nDEL\r\n",
       "", {{"A.TXT", "a"}, {"B.TXT", "b"}, {"C.DAT", "c"}, {"KEEP.DAT", "k"}},
       "Duplicate file name or file not found\nDuplicate file name or file not found\nFile not found\n"
       "Invalid parameter\nRequired parameter missing\nRequired parameter missing",
       {{"A.BAK", "a"}, {"B.BAK", "b"}, {"KEEP.DAT", "k"}}});
}

TEST_F(BatchCases, DirectoryCommandsAndType) {
  Run({"MD, CD, RD and TYPE",
       "@ECHO OFF\r\nMD NEW\r\nMD NEW\r\nCD NEW\r\nCD\r\nCD ..\r\nRD NEW\r\nRD NOSUCH\r\nMD FULL\r\nMD FULL\\X\r\n"
       "RD FULL\r\nRD\r\nCD FULL\\X\r\nRD \\FULL\\X\r\nCD \\\r\nTYPE T1.TXT\r\nTYPE NOSUCH.TXT\r\nTYPE\r\nTYPE *.TXT\r\n",
       "", {{"T1.TXT", "line one\r\nline\ttwo\r\n\x1Ahidden"}},
       "Unable to create directory\nC:\\NEW\nInvalid path, not directory,\nor directory not empty\n"
       "Invalid path, not directory,\nor directory not empty\nRequired parameter missing\n"
       "Attempt to remove current directory - C:\\FULL\\X\nline one\nline    two\nFile not found - NOSUCH.TXT\n"
       "Required parameter missing\nInvalid filename or file not found",
       {{"T1.TXT", "line one\r\nline\ttwo\r\n\x1Ahidden"}, {"FULL", kDirectory}, {"FULL/X", kDirectory}}});
}

// DIR on a 1.44M diskette drive: 2,847 clusters of 512 bytes. README.TXT takes 3 clusters,
// SUB 1 and INNER.TXT 1: 2,842 free, 1,455,104 bytes.
TEST_F(BatchCases, DirListsAsDosDoes) {
  root.Write("A/README.TXT", std::string(1234, 'r'));
  root.MakeDir("A/SUB");
  root.Write("A/SUB/INNER.TXT", "0123456789");
  Stamp("A/README.TXT", 2024, 3, 5, 14, 7);
  Stamp("A/SUB/INNER.TXT", 2003, 1, 2, 12, 0);
  // SUB is stamped after INNER.TXT has been written into it, because making an entry in a
  // directory sets that directory's own time.
  Stamp("A/SUB", 1999, 12, 31, 9, 5);
  // These lines are run directly and not from a batch file, so no echoed prompt stands before the
  // output. Directories are listed but not counted: "1 file(s)" leaves out SUB, and the total of
  // 1,244 bytes is 1,234 for README.TXT plus 10 for INNER.TXT.
  struct Case {
    const char* line;
    std::string screen;
  } cases[] = {
      {"DIR A:\\ /O",
       "\n Volume in drive A has no label\n Directory of A:\\\n\n"
       "SUB          <DIR>         12-31-99   9:05a\n"
       "README   TXT         1,234 03-05-24   2:07p\n"
       "        1 file(s)          1,234 bytes\n"
       "                       1,455,104 bytes free"},
      {"DIR A: /W /O:-N",
       "\n Volume in drive A has no label\n Directory of A:\\\n\n"
       "[SUB]           README.TXT\n"
       "        1 file(s)          1,234 bytes\n"
       "                       1,455,104 bytes free"},
      {"DIR A:\\SUB\\*.TXT /B", "INNER.TXT"},
      {"dir a:\\sub\\inner /b /l", "inner.txt"},
      {"DIR A:\\ /S /B /ON", "A:\\README.TXT\nA:\\SUB\nA:\\SUB\\INNER.TXT"},
      {"DIR A:\\*.TXT /S",
       "\n Volume in drive A has no label\n\n Directory of A:\\\n\n"
       "README   TXT         1,234 03-05-24   2:07p\n"
       "        1 file(s)          1,234 bytes\n\n Directory of A:\\SUB\n\n"
       "INNER    TXT            10 01-02-03  12:00p\n"
       "        1 file(s)             10 bytes\n\n"
       "     Total files listed:\n"
       "        2 file(s)          1,244 bytes\n"
       "                       1,455,104 bytes free"},
      {"DIR A:\\NOSUCH.*", "\n Volume in drive A has no label\n Directory of A:\\\n\nFile not found"},
      {"DIR A: /A:D /B", "SUB"},
      {"DIR A: /A:-D /B", "README.TXT"},
      {"DIR A: /X", "Invalid switch - /X"},
      {"DIR Q:", std::string(platform::kInvalidDriveText)},
  };
  for (const Case& c : cases) {
    ClearScreen();
    RunCommandLine(c.line);
    EXPECT_EQ(Screen(), c.screen) << c.line;
  }
  // Listing must leave the diskette as it was.
  EXPECT_EQ(Found(root / "A"),
            (Files{{"README.TXT", std::string(1234, 'r')}, {"SUB", kDirectory}, {"SUB/INNER.TXT", "0123456789"}}));
}

// The questions: PAUSE, the overwrite question of COPY at the command line, DEL *.*; and
// Ctrl-C at a question asks whether to end the job.
TEST_F(BatchCases, QuestionsWaitForTheirAnswers) {
  root.Write("C/A.TXT", "new");
  root.Write("C/B.TXT", "old");
  root.Write("C/SUB/X.DAT", "x");
  root.Write("C/SUB/Y.DAT", "y");
  root.Write("C/P.BAT", "@ECHO OFF\r\nPAUSE\r\nECHO next\r\nPAUSE\r\nECHO never\r\n");
  std::string error;
  // One script feeds all five commands below, so a command that takes a key too many or too few
  // shifts the answers of those after it. The keys have to stay in step with the order of the
  // commands.
  ASSERT_TRUE(platform::InstallHeadlessScript(
      "key x\nwait next\nkey Ctrl-C\nkey y\n"  // P.BAT: a key, then Ctrl-C at the second PAUSE and Y
      "key q\nkey n\n"                      // COPY: q is no answer, N keeps B.TXT
      "key a\n"                             // COPY: All
      "key n\nkey Enter\n"                  // DEL: N
      "key x\nkey Enter\nkey y\nkey Enter\n",  // DEL: x is no answer, then Y
      error)) << error;
  RunCommandLine("P");
  RunCommandLine("COPY A.TXT B.TXT");
  EXPECT_EQ(root.Read("C/B.TXT"), "old");
  RunCommandLine("COPY A.TXT B.TXT");
  EXPECT_EQ(root.Read("C/B.TXT"), "new");
  // A directory's name alone stands for all files in it, so it raises the same question as the
  // pattern in the next DEL. This question takes a typed line ended by Enter and shows the letter
  // as typed, while COPY takes a single key and shows it as a capital.
  RunCommandLine("DEL SUB");
  EXPECT_EQ(root.Read("C/SUB/X.DAT"), "x");
  RunCommandLine("DEL SUB\\*.*");
  platform::ShutdownBackend();
  EXPECT_EQ(Screen(),
            "Press any key to continue . . .\nnext\nPress any key to continue . . .^C\nTerminate batch job (Y/N)? Y\n"
            "Overwrite C:\\B.TXT (Yes/No/All)?N\n        0 file(s) copied\n"
            "Overwrite C:\\B.TXT (Yes/No/All)?A\n        1 file(s) copied\n"
            "All files in directory will be deleted!\nAre you sure (Y/N)?n\n"
            "All files in directory will be deleted!\nAre you sure (Y/N)?x\nAre you sure (Y/N)?y");
  EXPECT_EQ(Found(root / "C/SUB"), Files{});
}

// PROMPT sets the text a line is echoed after, with its $ codes; PROMPT alone takes it back
// to $P$G; SET PROMPT= sets the same variable.
TEST_F(BatchCases, PromptSetsTheTextEchoedLinesFollow) {
  // ECHO stays on, since the prompt is seen only before echoed lines. "AB$HC$E$x$" comes out as
  // "AC" and an escape character: $H takes back the B, while the unknown $x and the lone $ at the
  // end give nothing. In "PROMPT = $Q" the equals sign and blanks before the text are dropped, so
  // the prompt is the "=" that $Q stands for.
  Run({"PROMPT",
       "PROMPT [$p]$_$n$q$$$l$b$g\r\nREM one\r\n@PROMPT AB$HC$E$x$\r\nREM two\r\n@PROMPT\r\nREM three\r\n"
       "@SET PROMPT=$N$G\r\nREM four\r\n@SET\r\n@PROMPT = $Q\r\nREM five\r\n",
       "",
       {},
       "\nC:\\>PROMPT [$p]$_$n$q$$$l$b$g\n\n[C:\\]\nC=$<|>REM one\n\nAC\x1bREM two\n\nC:\\>REM three\n\nC>REM four\n"
       "PROMPT=$N$G\n\n=REM five",
       {}});
}

// $T and $D: the time of day (the hour of twenty-four) and the date as DATE shows them.
TEST_F(BatchCases, PromptShowsTheTimeAndTheDate) {
  root.Write("C/T.BAT", "PROMPT $D $T$G\r\nREM x\r\n");
  // The minute or the day may turn while the job runs, so the clock is read on both sides of it
  // and a match with either reading passes.
  const std::time_t before = std::time(nullptr);
  RunCommandLine("T");
  const std::time_t after = std::time(nullptr);
  const std::string screen = Screen();
  std::smatch shown;
  // An ASSERT, because the groups read below exist only after a match. Seconds and hundredths are
  // checked for their form alone; date, hour and minute are captured for comparison.
  ASSERT_TRUE(std::regex_search(screen, shown, std::regex(R"(\n\n(\w\w\w \d\d-\d\d-\d{4}) ([ \d]\d):(\d\d):\d\d\.\d\d>REM x$)")))
      << screen;
  auto date = [](std::time_t when) {
    char text[32];
    std::strftime(text, sizeof text, "%a %m-%d-%Y", std::localtime(&when));
    return std::string(text);
  };
  auto clock = [](std::time_t when) {
    char text[16];
    // %k pads an hour below ten with a blank, as $T does: seven minutes past nine is " 9:07" in
    // both.
    std::strftime(text, sizeof text, "%k:%M", std::localtime(&when));
    return std::string(text);
  };
  const std::string time = shown[2].str() + ":" + shown[3].str();
  EXPECT_TRUE(shown[1] == date(before) || shown[1] == date(after)) << shown[1];
  EXPECT_TRUE(time == clock(before) || time == clock(after)) << time;
}

// Into a directory that holds the file already, COPY asks as it asks for a file named as
// the target: /-Y asks also in a batch file, COPYCMD=/-Y too, and /Y after it does not.
TEST_F(BatchCases, CopyIntoADirectoryAsksBeforeReplacingTheFileInIt) {
  // A line may hold several batch lines joined by CR LF; the loop puts "@ECHO OFF" before them and
  // a line end after.
  struct Case {
    const char* line;
    const char* keys;
    const char* screen;
    const char* inSub;  // SUB\A.TXT after
  };
  // The last switch wins, so /-Y followed by /Y asks nothing. In the pattern case N skips only
  // A.TXT; B.TXT is not yet in SUB and is copied without a question, which gives the count of 1.
  // The case that enters SUB goes back with CD .. so that the next one starts in the root.
  const Case cases[] = {
      {"COPY /-Y A.TXT SUB", "key n\n", "Overwrite C:\\SUB\\A.TXT (Yes/No/All)?N\n        0 file(s) copied", "old"},
      {"COPY /-Y A.TXT C:\\SUB\\", "key y\n", "Overwrite C:\\SUB\\A.TXT (Yes/No/All)?Y\n        1 file(s) copied", "new"},
      {"COPY A.TXT SUB /-Y", "key a\n", "Overwrite C:\\SUB\\A.TXT (Yes/No/All)?A\n        1 file(s) copied", "new"},
      {"COPY /-Y *.TXT SUB", "key n\n",
       "A.TXT\nOverwrite C:\\SUB\\A.TXT (Yes/No/All)?N\nB.TXT\n        1 file(s) copied", "old"},
      {"COPY /-Y A.TXT SUB /Y", "", "        1 file(s) copied", "new"},
      {"SET COPYCMD=/-Y\r\nCOPY A.TXT SUB", "key n\n", "Overwrite C:\\SUB\\A.TXT (Yes/No/All)?N\n        0 file(s) copied",
       "old"},
      {"COPY A.TXT SUB", "", "        1 file(s) copied", "new"},
      {"CD SUB\r\nCOPY /-Y ..\\A.TXT .\r\nCD ..", "key n\n", "Overwrite C:\\SUB\\A.TXT (Yes/No/All)?N\n        0 file(s) copied",
       "old"},
      {"COPY /-Y a.txt sub\\", "key y\n", "Overwrite C:\\SUB\\A.TXT (Yes/No/All)?Y\n        1 file(s) copied", "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    root.Write("C/A.TXT", "new");
    root.Write("C/B.TXT", "b");
    root.Write("C/SUB/A.TXT", "old");
    root.Write("C/SUB/OTHER.TXT", "other");
    // The pattern case leaves B.TXT in SUB, where it would raise a question of its own. In the
    // other rounds there may be nothing to remove, so the result is not looked at.
    std::remove((root / "C/SUB/B.TXT").c_str());
    // Drops the COPYCMD that one of the cases sets, which would make the plain COPY after it ask.
    platform::ClearDosEnvironment();
    std::string error;
    ASSERT_TRUE(platform::InstallHeadlessScript(c.keys, error)) << error;
    ClearScreen();
    root.Write("C/T.BAT", std::string("@ECHO OFF\r\n") + c.line + "\r\n");
    RunCommandLine("T");
    platform::ShutdownBackend();
    EXPECT_EQ(Screen(), c.screen);
    EXPECT_EQ(root.Read("C/SUB/A.TXT"), c.inSub);
    EXPECT_EQ(root.Read("C/SUB/OTHER.TXT"), "other");
    EXPECT_EQ(root.Read("C/A.TXT"), "new");
  }
}

// The environment's variables reach host programs as additions: never in the place of the
// host's own, never the loader's; ERRORLEVEL is the last program's status.
TEST_F(BatchCases, HostProgramsGetTheEnvironmentAndSetErrorlevel) {
  // A folder apart from the drives, so the recorder's output does not land on C:.
  testsupport::ScratchDir outside;
  const std::string record = outside / "record.txt";
  // Gives the variables the recorder noted, one to a line: "env RECORDED=dos value" becomes
  // "RECORDED=dos value". Other lines are skipped, and a record that cannot be opened gives an
  // empty string.
  auto recorded = [&] {
    std::ifstream in(record);
    std::string line, environment;
    while (std::getline(in, line)) {
      if (line.starts_with("env ")) environment += line.substr(4) + "\n";
    }
    return environment;
  };
  setenv("ARGV_RECORDER_FILE", record.c_str(), 1);
  setenv("ARGV_RECORDER_ENV", "REC", 1);
  setenv("ARGV_RECORDER_STATUS", "3", 1);
  // The same name is set here and by the batch file, so the record shows which of the two values
  // the program received.
  setenv("RECHOST", "host value", 1);
  platform::SetProgram("LISTER", ARGV_RECORDER);
  root.Write("C/E.BAT",
             "@ECHO OFF\r\nSET RECORDED=dos value\r\nSET RECHOST=C:\\\r\nSET LD_PRELOAD=C:\\EVIL.SO\r\n"
             "LISTER\r\nIF ERRORLEVEL 3 ECHO at least 3\r\nIF ERRORLEVEL 4 ECHO wrong\r\n"
             "IF NOT ERRORLEVEL 4 ECHO below 4\r\nIF ERRORLEVEL x ECHO wrong\r\n");
  // IF ERRORLEVEL n holds when the status is n or more. With the recorder ending with 3, the test
  // for 3 is true, the one for 4 is false, and a word that is no number is a syntax error.
  RunCommandLine("E");
  EXPECT_EQ(Screen(), "at least 3\nbelow 4\nSyntax error");
  EXPECT_EQ(platform::LastExitStatus(), 3);
  const std::string environment = recorded();
  EXPECT_NE(environment.find("RECORDED=dos value\n"), std::string::npos) << environment;
  EXPECT_NE(environment.find("RECHOST=host value\n"), std::string::npos) << environment;
  EXPECT_EQ(environment.find("RECHOST=C:"), std::string::npos) << environment;
  // LD_PRELOAD from E.BAT is still in the DOS environment, as nothing has cleared it since, so
  // this second run shows that it is held back. The check also needs the test's own environment to
  // be free of variables beginning with LD_.
  setenv("ARGV_RECORDER_ENV", "LD_", 1);
  RunCommandLine("LISTER");
  EXPECT_EQ(recorded(), "");
  // setenv changes the whole test process and TearDown does not undo it, so the variables are
  // taken out here. The checks above are EXPECTs, so a failure among them does not skip this.
  unsetenv("RECHOST");
  unsetenv("ARGV_RECORDER_FILE");
  unsetenv("ARGV_RECORDER_ENV");
  unsetenv("ARGV_RECORDER_STATUS");
}

// The same commands on a diskette image made and read back by dosfstools and mtools: the
// label and serial number mkfs.fat wrote, the files mtools sees afterwards, a clean fsck.
TEST_F(BatchCases, CommandsWorkOnAnImageDrive) {
  using testsupport::RunHostTool;
  // The image lies beside the folders A and C, and A: is then pointed at it in place of its
  // folder.
  const std::string image = root / "disk.img";
  ASSERT_EQ(RunHostTool("mkfs.fat", {"-C", "-n", "MYDISK", "-i", "1A2B3C4D", image, "1440"}).status, 0);
  root.Write("hello.txt", "hello\r\n");
  ASSERT_EQ(RunHostTool("mcopy", {"-i", image, root / "hello.txt", "::HELLO.TXT"}).status, 0);
  drives::ConfigureDrives({{0, image, false, ""}, {2, root / "C", false, ""}});
  // KEEP.TXT is copied before COPY.TXT is deleted, so SUB is not empty when RD tries it, and it
  // must still appear in the last DIR. The closing C: leaves the image drive, so the current drive
  // is C: again when the job ends.
  root.Write("C/T.BAT",
             "@ECHO OFF\r\nVOL A:\r\nA:\r\nMD SUB\r\nCOPY HELLO.TXT SUB\\COPY.TXT\r\nREN HELLO.TXT GREET.TXT\r\n"
             "TYPE SUB\\COPY.TXT\r\nDIR /B /S\r\nCOPY GREET.TXT SUB\\KEEP.TXT\r\nDEL SUB\\COPY.TXT\r\nRD SUB\r\n"
             "DIR /B\r\nC:\r\n");
  RunCommandLine("T");
  EXPECT_EQ(Screen(),
            "\n Volume in drive A is MYDISK\n Volume Serial Number is 1A2B-3C4D\n        1 file(s) copied\nhello\n"
            "A:\\GREET.TXT\nA:\\SUB\nA:\\SUB\\COPY.TXT\n        1 file(s) copied\n"
            "Invalid path, not directory,\nor directory not empty\nGREET.TXT\nSUB");
  // Read by mtools rather than through the drive, so the image itself has to hold the result and
  // not only the module's own view of it.
  EXPECT_EQ(RunHostTool("mtype", {"-i", image, "::GREET.TXT"}).out, "hello\r\n");
  EXPECT_EQ(RunHostTool("mtype", {"-i", image, "::SUB/KEEP.TXT"}).out, "hello\r\n");
  EXPECT_NE(RunHostTool("mtype", {"-i", image, "::SUB/COPY.TXT"}).status, 0);
  EXPECT_TRUE(testsupport::FsckClean(image));
}

TEST_F(BatchCases, VerVolClsTimeAndDate) {
  RunCommandLine("VER");
  RunCommandLine("VOL A:");
  RunCommandLine("VOL Q:");
  EXPECT_EQ(Screen(), "\nDOS Version 5.00\n\n\n Volume in drive A has no label\n\n" + std::string(platform::kInvalidDriveText));
  ClearScreen();
  RunCommandLine("TIME");
  RunCommandLine("DATE");
  const std::string shown = Screen();
  // The pattern has to match the whole screen, so nothing may come before, between or after the
  // two lines, a question for a new time or date included. The hour is of twelve, padded with a
  // blank, with a or p at the end.
  EXPECT_TRUE(std::regex_match(shown, std::regex("Current time is [ 1][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9][0-9][ap]\n"
                                                 "Current date is (Sun|Mon|Tue|Wed|Thu|Fri|Sat) [01][0-9]-[0-3][0-9]-2[0-9]{3}")))
      << shown;
  RunCommandLine("CLS");
  EXPECT_EQ(platform::Video().cursor().row, 1);
  EXPECT_EQ(platform::Video().cursor().col, 1);
  for (int col = 1; col <= platform::kScreenCols; ++col) EXPECT_EQ(platform::Video().At(1, col).ch, ' ');
}

}  // namespace
