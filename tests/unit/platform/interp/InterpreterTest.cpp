// The command interpreter over drives on scratch folders: its own commands change the
// drive and directory state; a host program gets DOS paths as host paths, each as its own
// argument, in the host folder of the current directory, and no text ever reaches a shell;
// the project's own programs get their arguments as typed and the drive map in the
// environment; a name that stands for nothing prints "Bad command or file name".

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/interp/CommandInterpreter.h"
#include "platform/kernel/DosKernel.h"
#include "platform/drives/DriveMap.h"
#include "platform/interp/ProgramTable.h"
#include "platform/pc/VideoMemory.h"
#include "support/TestSupport.h"

namespace {

namespace kernel = platform::kernel;
namespace drives = platform::drives;
using platform::RunCommandLine;
using Words = std::vector<std::string>;

constexpr const char* kBadCommand = "Bad command or file name";

// What the recording program was given.
struct Record {
  std::string cwd;
  Words args;
  Words env;
};

class Interpreter : public ::testing::Test {
 protected:
  void SetUp() override {
    root.MakeDir("C/DOCS");
    root.MakeDir("A/SUB");
    root.MakeDir("bin");
    root.Write("C/DOCS/readme.txt", "read me\n");
    drives::ConfigureDrives({{0, root / "A", false, ""}, {2, root / "C", false, ""}});
    setenv("ARGV_RECORDER_FILE", recordFile.c_str(), 1);
    setenv("ARGV_RECORDER_ENV", "DOSUTIL", 1);
    unsetenv("ARGV_RECORDER_STATUS");
    platform::ClearProgramOverrides();
    platform::SetProgram("LISTER", ARGV_RECORDER);
    platform::SetShippedProgramDir(root / "bin");
    platform::Video().Fill({' ', 0x07});
    platform::Video().cursor().row = 10;
    platform::Video().cursor().col = 1;
  }
  void TearDown() override {
    platform::ClearProgramOverrides();
    platform::SetShippedProgramDir({});
    drives::ConfigureDrives({});
    unsetenv("ARGV_RECORDER_FILE");
    unsetenv("ARGV_RECORDER_STATUS");
  }

  Record Recorded() {
    Record record;
    std::ifstream in(recordFile);
    std::string line;
    while (std::getline(in, line)) {
      if (line.starts_with("cwd ")) record.cwd = line.substr(4);
      if (line.starts_with("arg ")) record.args.push_back(line.substr(4));
      if (line.starts_with("env ")) record.env.push_back(line.substr(4));
    }
    return record;
  }
  bool RecordExists() { return access(recordFile.c_str(), F_OK) == 0; }

  std::string CurrentDir(int drive) {
    std::string path;
    kernel::GetCurrentDirectory(drive, path);
    return path;
  }
  std::string ScreenRow(int row) {
    std::string text;
    for (int col = 1; col <= platform::kScreenCols; ++col) {
      text += static_cast<char>(platform::Video().At(row, col).ch);
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // A copy of the recording program inside a drive, for the current-directory search.
  void PlaceRecorder(const std::string& relative, mode_t mode) {
    std::ifstream in(ARGV_RECORDER, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    root.Write(relative, bytes.str());
    chmod((root / relative).c_str(), mode);
  }

  testsupport::ScratchDir root;
  testsupport::ScratchDir outside;
  std::string recordFile = outside / "record.txt";
};

TEST_F(Interpreter, DriveChangeAndCdChangeTheState) {
  EXPECT_EQ(kernel::GetCurrentDrive(), 2);
  EXPECT_EQ(RunCommandLine("CD\\DOCS"), 0);
  EXPECT_EQ(CurrentDir(0), "DOCS");
  EXPECT_EQ(RunCommandLine("cd .."), 0);
  EXPECT_EQ(CurrentDir(0), "");
  EXPECT_EQ(RunCommandLine("CHDIR DOCS"), 0);
  EXPECT_EQ(RunCommandLine("CD.."), 0);
  EXPECT_EQ(CurrentDir(0), "");
  EXPECT_EQ(RunCommandLine("CD A:\\SUB"), 0);
  EXPECT_EQ(kernel::GetCurrentDrive(), 2);  // CD with a drive keeps the current drive
  EXPECT_EQ(CurrentDir(1), "SUB");
  EXPECT_EQ(RunCommandLine("a:"), 0);
  EXPECT_EQ(kernel::GetCurrentDrive(), 0);
  EXPECT_EQ(CurrentDir(0), "SUB");
  EXPECT_EQ(RunCommandLine("  C:  "), 0);
  EXPECT_EQ(kernel::GetCurrentDrive(), 2);
}

TEST_F(Interpreter, CdAloneShowsTheDirectoryAndFailuresSayWhy) {
  RunCommandLine("CD\\DOCS");
  EXPECT_EQ(RunCommandLine("CD"), 0);
  EXPECT_EQ(ScreenRow(10), "C:\\DOCS");
  EXPECT_EQ(RunCommandLine("CD A:"), 0);
  EXPECT_EQ(ScreenRow(11), "A:\\");
  EXPECT_NE(RunCommandLine("CD\\NOSUCH"), 0);
  EXPECT_EQ(ScreenRow(12), "Invalid directory");
  EXPECT_EQ(CurrentDir(0), "DOCS");
  EXPECT_NE(RunCommandLine("Q:"), 0);
  EXPECT_EQ(ScreenRow(13), "Invalid drive");
  EXPECT_EQ(kernel::GetCurrentDrive(), 2);
  EXPECT_EQ(platform::Video().cursor().row, 14);
}

TEST_F(Interpreter, AHostProgramGetsHostPathsAsSeparateArgumentsInTheCurrentFolder) {
  RunCommandLine("CD\\DOCS");
  EXPECT_EQ(RunCommandLine("LISTER C:\\DOCS\\README.TXT readme.txt /X A:/4 NOSUCH.TXT \\ A:\\SUB"), 0);
  const Record record = Recorded();
  EXPECT_EQ(record.cwd, root / "C/DOCS");
  const std::string readme = root / "C/DOCS/readme.txt";
  ASSERT_EQ(record.args.size(), 8u);
  EXPECT_EQ(record.args[1], readme);
  EXPECT_EQ(record.args[2], readme);
  EXPECT_EQ(record.args[3], "/X");
  EXPECT_EQ(record.args[4], "A:/4");
  EXPECT_EQ(record.args[5], "NOSUCH.TXT");
  EXPECT_EQ(record.args[6].substr(0, (root / "C").size()), root / "C");
  EXPECT_EQ(record.args[7], root / "A/SUB");
}

TEST_F(Interpreter, FileNamesWithBlanksAndSemicolonsNeverReachAShell) {
  root.Write("C/my notes; touch PWNED.txt", "x");
  kernel::FindData found;
  ASSERT_EQ(kernel::FindFirst("C:\\MY*.TXT", 0, found), kernel::kOk);
  EXPECT_EQ(RunCommandLine("LISTER " + found.name + " a;b $(touch PWNED) `touch PWNED` >OUT|x"), 0);
  const Record record = Recorded();
  EXPECT_EQ(record.args, (Words{ARGV_RECORDER, root / "C/my notes; touch PWNED.txt", "a;b",
                                "$(touch", "PWNED)", "`touch", "PWNED`", ">OUT|x"}));
  EXPECT_NE(access((root / "C/PWNED").c_str(), F_OK), 0);
  EXPECT_NE(access((root / "C/OUT").c_str(), F_OK), 0);
}

TEST_F(Interpreter, AnUnknownNamePrintsBadCommandAndRunsNothing) {
  PlaceRecorder("C/PLAIN.COM", 0644);
  for (const char* line : {"NOSUCH", "NOSUCH.EXE arg", "PLAIN", "C:\\DOCS\\README.TXT", "BRISANOT C:X"}) {
    platform::Video().cursor().row = 10;
    EXPECT_EQ(RunCommandLine(line), -1) << line;
    EXPECT_EQ(ScreenRow(10), kBadCommand) << line;
    EXPECT_EQ(platform::Video().cursor().row, 11) << line;
  }
  EXPECT_FALSE(RecordExists());
}

TEST_F(Interpreter, ProgramsInTheCurrentDirectoryRunAsDosFindsThem) {
  PlaceRecorder("C/DOCS/runme.exe", 0755);
  RunCommandLine("CD\\DOCS");
  setenv("ARGV_RECORDER_STATUS", "3", 1);
  EXPECT_EQ(RunCommandLine("RUNME README.TXT"), 3);
  Record record = Recorded();
  EXPECT_EQ(record.args, (Words{root / "C/DOCS/runme.exe", root / "C/DOCS/readme.txt"}));
  EXPECT_EQ(record.cwd, root / "C/DOCS");
  RunCommandLine("CD\\");
  EXPECT_EQ(RunCommandLine("C:\\DOCS\\RUNME.EXE"), 3);
  EXPECT_EQ(Recorded().cwd, root / "C");
}

TEST_F(Interpreter, ABatchFileRunsItsLinesThroughTheInterpreter) {
  root.Write("C/DOCS/go.bat",
             "@ECHO OFF\r\nREM a remark\r\n:label\r\nECHO Working on %1\r\nCD\\DOCS\r\n"
             "LISTER %1 100%%\r\n\x1A" "LISTER never\r\n");
  RunCommandLine("CD\\DOCS");
  EXPECT_EQ(RunCommandLine("C:\\DOCS\\GO README.TXT"), 0);
  EXPECT_EQ(ScreenRow(10), "Working on README.TXT");
  EXPECT_EQ(Recorded().args, (Words{ARGV_RECORDER, root / "C/DOCS/readme.txt", "100%"}));
  root.Write("C/LOOP.BAT", "LOOP\r\n");
  RunCommandLine("CD\\");
  EXPECT_EQ(RunCommandLine("LOOP"), -1);  // a batch file that starts itself ends
}

TEST_F(Interpreter, ProjectProgramsGetTheirArgumentsAsTypedAndTheDriveMap) {
  ASSERT_EQ(symlink(ARGV_RECORDER, (root / "bin/dosformat").c_str()), 0);
  RunCommandLine("CD\\DOCS");
  EXPECT_EQ(RunCommandLine("FORMAT A:/4 C:\\DOCS\\README.TXT README.TXT"), 0);
  const Record record = Recorded();
  EXPECT_EQ(record.args, (Words{root / "bin/dosformat", "A:/4", "C:\\DOCS\\README.TXT", "README.TXT"}));
  EXPECT_EQ(record.cwd, root / "C/DOCS");
  auto has = [&](const std::string& prefix) {
    for (const auto& e : record.env) {
      if (e.starts_with(prefix)) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("DOSUTIL_DRIVES=")) << ::testing::PrintToString(record.env);
  EXPECT_TRUE(has("DOSUTIL_CWD=C:\\DOCS")) << ::testing::PrintToString(record.env);
  EXPECT_TRUE(has("DOSUTIL_CURDIRS=")) << ::testing::PrintToString(record.env);
}

}  // namespace
