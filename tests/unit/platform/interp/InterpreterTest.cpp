// The command interpreter over drives on scratch folders: its own commands change the
// drive and directory state; a host program gets DOS paths as host paths, each as its own
// argument, in the host folder of the current directory, and no text ever reaches a shell;
// the project's own programs get their arguments as typed and the drive map in the
// environment; a name that stands for nothing prints "Bad command or file name".

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <fstream>
#include <sstream>

#include "platform/interp/BatchFile.h"
#include "platform/interp/CommandInterpreter.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/pc/Backend.h"
#include "platform/kernel/DosKernel.h"
#include "platform/drives/DriveMap.h"
#include "platform/interp/ProgramTable.h"
#include "platform/interp/ReadOnlyMounts.h"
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
  ASSERT_EQ(record.args.size(), 9u);
  EXPECT_EQ(record.args[1], readme);
  EXPECT_EQ(record.args[2], readme);
  EXPECT_EQ(record.args[3], "/X");
  EXPECT_EQ(record.args[4], root / "A");  // the drive, then its switch
  EXPECT_EQ(record.args[5], "/4");
  EXPECT_EQ(record.args[6], "NOSUCH.TXT");
  EXPECT_EQ(record.args[7].substr(0, (root / "C").size()), root / "C");
  EXPECT_EQ(record.args[8], root / "A/SUB");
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
}

// The last line of a batch file runs without a line end after it, and before an end-of-file
// mark that follows it at once; nothing after the mark runs.
TEST_F(Interpreter, ABatchFilesLastLineRunsWithoutALineEnd) {
  struct Case {
    const char* text;
    const char* lastArgument;
  } cases[] = {
      {"ECHO first\r\nLISTER plain", "plain"},
      {"ECHO first\r\nLISTER marked\x1A", "marked"},
      {"ECHO first\r\nLISTER beforejunk\x1A" "LISTER junk\r\n", "beforejunk"},
      {"LISTER only", "only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::remove(recordFile.c_str());
    root.Write("C/LAST.BAT", c.text);
    EXPECT_EQ(RunCommandLine("C:\\LAST"), 0);
    EXPECT_EQ(Recorded().args, (Words{ARGV_RECORDER, c.lastArgument}));
  }
}

// A batch file named without CALL takes the place of the one running, which does not go
// on; CALL runs it nested and the caller goes on.
TEST_F(Interpreter, ABatchFileHandsOverToAnotherUnlessCalled) {
  root.Write("C/FIRST.BAT", "@ECHO OFF\r\nECHO first\r\nSECOND %1\r\nECHO never\r\n");
  root.Write("C/CALLER.BAT", "@ECHO OFF\r\nECHO caller\r\nCALL SECOND %1\r\nECHO after\r\n");
  root.Write("C/SECOND.BAT", "ECHO second %1\r\n");
  EXPECT_EQ(RunCommandLine("FIRST X"), 0);
  EXPECT_EQ(ScreenRow(10), "first");
  EXPECT_EQ(ScreenRow(11), "second X");
  EXPECT_EQ(ScreenRow(12), "");
  EXPECT_EQ(RunCommandLine("CALLER Y"), 0);
  EXPECT_EQ(ScreenRow(12), "caller");
  EXPECT_EQ(ScreenRow(13), "second Y");
  EXPECT_EQ(ScreenRow(14), "after");
}

// A file that names itself runs as a loop, not as a tree, and a job ends after its line
// budget; one that CALLs itself five times a pass (a tree of 5^8 runs) ends there too.
TEST_F(Interpreter, ASelfStartingBatchJobEnds) {
  root.Write("C/LOOP.BAT", "@LOOP.BAT\r\n");  // (with its extension: one look-up a line)
  EXPECT_EQ(RunCommandLine("LOOP"), 0);
  EXPECT_EQ(ScreenRow(10), platform::kJobTooLong);
  std::string fan;
  for (int i = 0; i < 5; ++i) fan += "@CALL FAN.BAT\r\n";
  root.Write("C/FAN.BAT", fan);
  platform::Video().Fill({' ', 0x07});
  platform::Video().cursor().row = 1;
  RunCommandLine("FAN");  // the ninth level ends the job with one line that says why
  EXPECT_EQ(ScreenRow(1), platform::kCallTooDeep);
  EXPECT_EQ(ScreenRow(2), "");
  EXPECT_EQ(platform::Video().cursor().row, 2);
}

// Ctrl-C typed between lines, or ending a program the job runs, asks the DOS question: N
// goes on with the next line, Y ends the whole job (nested files too).
TEST_F(Interpreter, CtrlCAsksWhetherToTerminateTheBatchJob) {
  root.Write("C/OUTER.BAT", "@CALL INNER\r\n@ECHO outer goes on\r\n");
  root.Write("C/INNER.BAT", "@ECHO one\r\n@ECHO two\r\n@LISTER\r\n@ECHO three\r\n");
  std::string error;
  ASSERT_TRUE(platform::InstallHeadlessScript("key Ctrl-C\nkey x\nkey n\nkey y\n", error)) << error;
  setenv("ARGV_RECORDER_STATUS", "130", 1);  // as a program ended by Ctrl-C
  RunCommandLine("OUTER");
  platform::ShutdownBackend();
  EXPECT_EQ(ScreenRow(10), "one");
  EXPECT_EQ(ScreenRow(11), "Terminate batch job (Y/N)? N");  // x is no answer
  EXPECT_EQ(ScreenRow(12), "two");
  EXPECT_EQ(ScreenRow(13), "Terminate batch job (Y/N)? Y");
  EXPECT_EQ(ScreenRow(14), "");  // neither "three" nor the outer file's line
  EXPECT_TRUE(RecordExists());
}

// Flips a name of a drive folder between a regular file and a link to a file outside the
// drive, as fast as it can, while it lives.
class Swapper {
 public:
  Swapper(std::string folder, std::string name, std::string regular, std::string outsideTarget)
      : thread_([=, this] {
          const std::string path = folder + "/" + name, linkPath = folder + "/.link", copy = folder + "/.copy";
          while (!stop_) {
            unlink(linkPath.c_str());
            if (symlink(outsideTarget.c_str(), linkPath.c_str()) == 0) rename(linkPath.c_str(), path.c_str());
            unlink(copy.c_str());
            if (::link(regular.c_str(), copy.c_str()) == 0) rename(copy.c_str(), path.c_str());
          }
        }) {}
  ~Swapper() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// What the search finds is what runs or is read: with the file swapped for a link out of
// the drive at any moment, no outside batch file is read and no outside program runs.
TEST_F(Interpreter, AFileSwappedForALinkOutIsNeverReadOrRun) {
  constexpr int kRuns = 300;
  outside.Write("evil.bat", "ECHO OUTSIDE\r\n");
  outside.Write("evil.sh", "#!/bin/sh\ntouch " + (outside / "ran-outside") + "\n");
  chmod((outside / "evil.sh").c_str(), 0755);
  root.Write("keep/run.bat", "ECHO inside\r\n");
  PlaceRecorder("keep/run.com", 0755);
  root.Write("C/RUN.BAT", "ECHO inside\r\n");
  {
    Swapper swapper(root / "C", "RUN.BAT", root / "keep/run.bat", outside / "evil.bat");
    for (int i = 0; i < kRuns; ++i) {
      platform::Video().cursor().row = 10;
      RunCommandLine("RUN.BAT");
      ASSERT_NE(ScreenRow(10), "OUTSIDE") << "run " << i << " read the batch file outside the drive";
    }
  }
  unlink((root / "C/RUN.BAT").c_str());
  PlaceRecorder("C/RUN.COM", 0755);
  {
    Swapper swapper(root / "C", "RUN.COM", root / "keep/run.com", outside / "evil.sh");
    for (int i = 0; i < kRuns; ++i) {
      RunCommandLine("RUN.COM");
      ASSERT_NE(access((outside / "ran-outside").c_str(), F_OK), 0) << "run " << i << " ran the program outside";
    }
  }
  EXPECT_TRUE(RecordExists());  // the program inside did run
}

// A FIFO, or a link that leaves the drive, put in the place of a batch file the search has
// seen: refused at once, without waiting on the FIFO.
TEST_F(Interpreter, AFifoInThePlaceOfABatchFileIsRefusedWithoutWaiting) {
  root.Write("C/WAIT.BAT", "ECHO inside\r\n");
  std::uint8_t attributes = 0;
  ASSERT_EQ(kernel::GetAttributes("C:\\WAIT.BAT", attributes), kernel::kOk);  // now in the view
  unlink((root / "C/WAIT.BAT").c_str());
  ASSERT_EQ(mkfifo((root / "C/WAIT.BAT").c_str(), 0644), 0);
  EXPECT_EXIT(
      {
        alarm(10);
        std::_Exit(RunCommandLine("WAIT") == -1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Every word of DOS path form, or that names an entry, reaches a host program as a host
// path beneath its drive (".." at the root stays there, a new last part is put after its
// folder); a path that leaves the drive is refused and nothing runs; a link out of the
// drive never stands behind a word; other words and switches stay as typed.
TEST_F(Interpreter, AHostProgramsWordsAreHeldToTheDrive) {
  root.MakeDir("C/DOCS/SUB");
  ASSERT_EQ(symlink("/etc/hostname", (root / "C/DOCS/SUB/hostname").c_str()), 0);
  RunCommandLine("CD\\DOCS\\SUB");
  for (const char* line : {"LISTER ..\\..\\..\\..\\etc\\hostname", "LISTER \\..\\etc\\hostname"}) {
    platform::Video().cursor().row = 10;
    EXPECT_EQ(RunCommandLine(line), -1) << line;
    EXPECT_EQ(ScreenRow(10), "Path not found") << line;
    EXPECT_FALSE(RecordExists()) << line;
  }
  platform::Video().Fill({' ', 0x07});
  platform::Video().cursor().row = 10;
  EXPECT_EQ(RunCommandLine("LISTER hostname"), -1);  // not through the view: a link out
  EXPECT_EQ(ScreenRow(10), "Access denied");
  EXPECT_FALSE(RecordExists());
  EXPECT_EQ(RunCommandLine("LISTER ..\\README.TXT NEW.TXT .\\NEW1.TXT ..\\..\\..\\DOCS\\NEW2.TXT /etc /X /F:720 a;b Q:X"), 0);
  const std::string docs = root / "C/DOCS";
  EXPECT_EQ(Recorded().args, (Words{ARGV_RECORDER, docs + "/readme.txt", "NEW.TXT", docs + "/SUB/NEW1.TXT",
                                    docs + "/NEW2.TXT", root / "C/ETC", "/X", "/F:720", "a;b", "Q:X"}));
  platform::Video().Fill({' ', 0x07});
  platform::Video().cursor().row = 10;
  EXPECT_EQ(RunCommandLine("LISTER Q:..\\..\\X.TXT"), -1);  // no drive Q: and ".." parts
  EXPECT_EQ(ScreenRow(10), "Invalid drive");
}

// A host program started on a file of a write-protected drive cannot change the drive: in
// a namespace of its own the drive's folder is read-only; where there is none, it gets a
// read-only copy whose changes are dropped with a message, and a new file is refused.
TEST_F(Interpreter, AHostProgramCannotChangeAWriteProtectedDrive) {
  platform::drives::ConfigureDrives({{0, root / "A", true, ""}, {2, root / "C", false, ""}});
  root.Write("A/NOTE.TXT", "original\n");
  platform::SetProgram("CHANGER", "/bin/sh -c 'echo changed >\"$1\"; echo new >\"${1%/*}/NEWFILE\"' sh");
  for (const bool namespaces : {true, false}) {
    platform::AllowMountNamespaces(namespaces);
    platform::Video().Fill({' ', 0x07});
    platform::Video().cursor().row = 10;
    RunCommandLine("CHANGER A:\\NOTE.TXT");
    EXPECT_EQ(root.Read("A/NOTE.TXT"), "original\n") << namespaces;
    EXPECT_NE(access((root / "A/NEWFILE").c_str(), F_OK), 0) << namespaces;
    if (!namespaces) {
      EXPECT_EQ(ScreenRow(10), "NOTE.TXT: changes not kept (drive A: is write-protected)");
      platform::Video().cursor().row = 12;
      EXPECT_EQ(RunCommandLine("CHANGER A:\\NEW.TXT"), -1);
      EXPECT_EQ(ScreenRow(12), "Write protect error writing drive A");
      EXPECT_NE(access((root / "A/NEW.TXT").c_str(), F_OK), 0);
    }
  }
  platform::AllowMountNamespaces(true);
  RunCommandLine("CHANGER C:\\DOCS\\README.TXT");  // a drive that may be written
  EXPECT_EQ(root.Read("C/DOCS/readme.txt"), "changed\n");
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
