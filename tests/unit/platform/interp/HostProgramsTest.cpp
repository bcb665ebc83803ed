// How the interpreter finds a program and what a host program gets: the current directory
// before PATH's directories before the program table; switches glued to a word apart; a
// file's host path looked at again when the program starts, so that a link out of the
// drive put in its place after the list was read is refused.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/drives/DriveMap.h"
#include "platform/interp/CommandInterpreter.h"
#include "platform/interp/DosEnvironment.h"
#include "platform/interp/ProgramSearch.h"
#include "platform/interp/ProgramTable.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/kernel/DosKernel.h"
#include "platform/pc/Backend.h"
#include "platform/pc/KeyboardBuffer.h"
#include "platform/pc/VideoMemory.h"
#include "support/TestSupport.h"

namespace {

namespace kernel = platform::kernel;
using platform::RunCommandLine;
using Words = std::vector<std::string>;

class HostPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    root.MakeDir("C/DOCS");
    root.MakeDir("C/BIN");
    root.MakeDir("A");
    root.MakeDir("bin");
    platform::drives::ConfigureDrives({{0, root / "A", false, ""}, {2, root / "C", false, ""}});
    setenv("ARGV_RECORDER_FILE", recordFile.c_str(), 1);
    unsetenv("ARGV_RECORDER_STATUS");
    platform::ClearProgramOverrides();
    platform::SetShippedProgramDir(root / "bin");
    platform::Video().Fill({' ', 0x07});
    platform::Video().cursor() = {10, 1};
  }
  void TearDown() override {
    platform::ClearDosEnvironment();
    platform::ClearProgramOverrides();
    platform::SetShippedProgramDir({});
    platform::drives::ConfigureDrives({});
    unsetenv("ARGV_RECORDER_FILE");
  }
  // The recorder under a name of a drive, or as a table entry, saying which one ran.
  void PlaceRecorder(const std::string& relative) {
    std::ifstream in(ARGV_RECORDER, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    root.Write(relative, bytes.str());
    chmod((root / relative).c_str(), 0755);
  }
  Words Args() {
    Words args;
    std::ifstream in(recordFile);
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("arg ")) args.push_back(line.substr(4));
    }
    unlink(recordFile.c_str());
    return args;
  }
  std::string ScreenRow(int row) {
    std::string text;
    for (int col = 1; col <= platform::kScreenCols; ++col) text += static_cast<char>(platform::Video().At(row, col).ch);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  testsupport::ScratchDir root;
  testsupport::ScratchDir outside;
  std::string recordFile = outside / "record.txt";
};

// DOS's order: the current directory (.COM, .EXE, .BAT), then PATH's directories in their
// order, then the program table; a name with a directory only there.
TEST_F(HostPrograms, TheCurrentDirectoryComesFirstThenThePathThenTheTable) {
  platform::SetProgram("FORMAT", ARGV_RECORDER);
  ASSERT_TRUE(platform::SetDosVariable("PATH", " C:\\BIN ;;A:\\"));
  auto ranFrom = [&](const std::string& name) -> std::string {
    auto found = platform::FindCommand(name, platform::DosPathDirectories());
    if (!found) return "nothing";
    if (found->kind == platform::FoundCommand::Kind::kBatchFile) return "a batch file";
    return found->program.program;
  };
  EXPECT_EQ(ranFrom("FORMAT"), ARGV_RECORDER);
  PlaceRecorder("A/FORMAT.EXE");
  EXPECT_EQ(ranFrom("FORMAT"), root / "A/FORMAT.EXE");
  PlaceRecorder("C/BIN/FORMAT.BAT");  // an earlier PATH directory wins, whatever the extension
  EXPECT_EQ(ranFrom("FORMAT"), "a batch file");
  root.Write("C/FORMAT.BAT", "ECHO here\r\n");
  PlaceRecorder("C/FORMAT.EXE");
  EXPECT_EQ(ranFrom("FORMAT"), root / "C/FORMAT.EXE");  // .EXE before .BAT
  PlaceRecorder("C/FORMAT.COM");
  EXPECT_EQ(ranFrom("format"), root / "C/FORMAT.COM");  // .COM before both
  EXPECT_EQ(ranFrom("FORMAT.COM"), root / "C/FORMAT.COM");
  EXPECT_EQ(ranFrom("C:\\BIN\\FORMAT"), "a batch file");
  EXPECT_EQ(ranFrom("C:\\DOCS\\FORMAT"), "nothing");  // no table behind a directory
  // Start on a FORMAT.COM of the listed directory runs that one, not the table's; from
  // another directory, PATH's first one.
  EXPECT_EQ(RunCommandLine("FORMAT A:"), 0);
  EXPECT_EQ(Args(), (Words{root / "C/FORMAT.COM", root / "A"}));
  unlink((root / "C/BIN/FORMAT.BAT").c_str());
  PlaceRecorder("C/BIN/FORMAT.COM");
  ASSERT_EQ(RunCommandLine("CD DOCS"), 0);
  EXPECT_EQ(RunCommandLine("FORMAT"), 0);
  EXPECT_EQ(Args(), (Words{root / "C/BIN/FORMAT.COM"}));
}

// A "/" after a drive or a name starts a switch for a host program; the project's own
// programs get the word as typed.
TEST_F(HostPrograms, SwitchesGluedToAWordComeApartForHostPrograms) {
  platform::SetProgram("LISTER", ARGV_RECORDER);
  root.Write("C/DOCS/NOTE.TXT", "n");
  ASSERT_EQ(RunCommandLine("CD DOCS"), 0);
  struct Case {
    const char* tail;
    Words args;
  };
  const Case cases[] = {
      {"A:/N:9/T:80", {root / "A", "/N:9", "/T:80"}},
      {"A:/4", {root / "A", "/4"}},
      {"NOTE.TXT/V /F:720", {root / "C/DOCS/NOTE.TXT", "/V", "/F:720"}},
      {"/X/Y", {"/X", "/Y"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunCommandLine(std::string("LISTER ") + c.tail), 0) << c.tail;
    Words expected{ARGV_RECORDER};
    expected.insert(expected.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(Args(), expected) << c.tail;
  }
  ASSERT_EQ(symlink(ARGV_RECORDER, (root / "bin/dosformat").c_str()), 0);
  EXPECT_EQ(RunCommandLine("FORMAT A:/N:9/T:80"), 0);
  EXPECT_EQ(Args(), (Words{root / "bin/dosformat", "A:/N:9/T:80"}));
}

// The list was read with ONE.TXT a file; before the key, it became a link out of the drive
// (the 8.3 view may still show the name). The viewer and the editor, started on it by its
// DOS path, are refused and never get the outside file.
TEST_F(HostPrograms, ALinkPutInAFilesPlaceAfterTheListWasReadIsRefused) {
  platform::SetProgram("POVILARN", ARGV_RECORDER);
  platform::SetProgram("KALDUMER", ARGV_RECORDER);
  outside.Write("victim.txt", "outside\n");
  for (const char* program : {"POVILARN", "KALDUMER"}) {
    root.Write("C/DOCS/ONE.TXT", "inside\n");
    kernel::FindData found;
    ASSERT_EQ(kernel::FindFirst("C:\\DOCS\\*.TXT", 0, found), kernel::kOk);  // the list
    ASSERT_EQ(found.name, "ONE.TXT");
    ASSERT_EQ(rename((root / "C/DOCS/ONE.TXT").c_str(), (root / "C/DOCS/ONE.real").c_str()), 0);
    ASSERT_EQ(symlink((outside / "victim.txt").c_str(), (root / "C/DOCS/ONE.TXT").c_str()), 0);
    platform::Video().cursor() = {10, 1};
    EXPECT_EQ(RunCommandLine(std::string(program) + " C:\\DOCS\\ONE.TXT"), -1) << program;
    EXPECT_EQ(ScreenRow(10), "Access denied") << program;
    EXPECT_EQ(access(recordFile.c_str(), F_OK), -1) << program << " ran";
    unlink((root / "C/DOCS/ONE.TXT").c_str());
    unlink((root / "C/DOCS/ONE.real").c_str());
  }
  EXPECT_EQ(outside.Read("victim.txt"), "outside\n");
}

// A line the user started stops before the module's screen comes back when its program
// could not be started or ended with a status other than 0, or always for a batch job:
// the prompt on the last row, and the key it waits for is taken. Status 0 returns at once.
TEST_F(HostPrograms, AFailedOrBatchLineWaitsForAKeyBeforeTheScreenComesBack) {
  platform::SetProgram("LISTER", ARGV_RECORDER);
  root.Write("C/JOB.BAT", "ECHO from the job\r\n");
  struct Case {
    const char* line;
    const char* status;  // what the program ends with
    platform::ReturnPause pause;
    bool waits;
    const char* above;  // what the line printed stays above the prompt
  };
  const Case cases[] = {
      {"LISTER", "0", platform::ReturnPause::kOnFailure, false, ""},
      {"LISTER", "3", platform::ReturnPause::kOnFailure, true, ""},
      {"NOSUCH", "0", platform::ReturnPause::kOnFailure, true, "Bad command or file name"},
      {"JOB", "0", platform::ReturnPause::kAlways, true, "from the job"},
      {"LISTER", "3", platform::ReturnPause::kNever, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + std::string(" ending with ") + c.status);
    setenv("ARGV_RECORDER_STATUS", c.status, 1);
    std::string error;
    ASSERT_TRUE(platform::InstallHeadlessScript("key x\nkey y\n", error)) << error;
    platform::Video().Fill({' ', 0x07});
    platform::Video().cursor().row = 24;
    platform::Video().cursor().col = 1;
    RunCommandLine(c.line, c.pause);
    EXPECT_EQ(ScreenRow(25), c.waits ? platform::kReturnPrompt : "");
    EXPECT_EQ(ScreenRow(24), c.above);
    platform::PcKey next;
    ASSERT_TRUE(platform::keyboard::Poll(next));
    EXPECT_EQ(next.ascii, c.waits ? 'y' : 'x');  // the pause took one key
    platform::ShutdownBackend();
    platform::keyboard::Clear();
  }
}

}  // namespace
