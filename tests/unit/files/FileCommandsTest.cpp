// Start, View and Edit from the file list: what the programs are given, where they run,
// and where the module is afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ListFixture.h"
#include "platform/drives/DriveMap.h"

namespace {

using filestest::Chars;
using filestest::Down;
using filestest::Key;
using filestest::ListScreen;
using filestest::Look;
using filestest::RowText;

// The programs run here are copies of a recorder, or the recorder itself as viewer and editor.
// ProgramRun() gives back its record: a "cwd" line, then one "arg" line for each argument, the
// program's own path first.
class FileCommands : public ListScreen {
 protected:
  // A program of the list that records how it was run.
  void Program(const std::string& relative) {
    // copy_file makes no directories and throws when the target exists, so the parent is made
    // first and a test can place each program once. The copy keeps the permission bits and so can
    // be executed.
    std::filesystem::create_directories(std::filesystem::path(C(relative)).parent_path());
    std::filesystem::copy_file(ARGV_RECORDER, C(relative));
  }
  // Every line ends in a newline, the last one too, so a comparison with the whole record also
  // fails on an argument too many.
  static std::string Lines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
  }
  void ExpectBackHome() {
    EXPECT_EQ(platform::drives::CurrentDriveIndex(), filestest::kDriveC);
    EXPECT_EQ(platform::drives::CurrentDirectoryOf(filestest::kDriveC), "HOME");
  }
};

TEST_F(FileCommands, ViewHandsTheLowerNumberedMarkToTheViewerAndKeepsTheMarks) {
  WriteC("DOCS/A.TXT", "a");
  WriteC("DOCS/B.TXT", "b");
  // Both files are marked, but the viewer is handed A.TXT alone, as a host path and not as
  // C:\DOCS\A.TXT. It runs in HOME, not in the listed directory.
  RunList("C:\\DOCS", {Key('+'), Key('v'), Look([&] {
                         EXPECT_EQ(Chars(8, 4, 1), "*");
                         EXPECT_EQ(Chars(9, 4, 1), "*");
                         EXPECT_EQ(RowText(1), "   Path: C:\\DOCS");
                       })});
  EXPECT_EQ(ProgramRun(), Lines({"cwd " + C("HOME"), "arg " + std::string(ARGV_RECORDER), "arg " + C("DOCS/A.TXT")}));
}

TEST_F(FileCommands, EditWithNothingMarkedGetsTheDirectoryAndTheListIsReadAgain) {
  WriteC("DOCS/A.TXT", "a");
  // NEW.TXT is written once the list is on the screen with one file, so the count of 2 after the
  // editor can only come from reading the directory again.
  RunList("C:\\DOCS", {Look([&] { WriteC("DOCS/NEW.TXT", "made while the editor runs"); }), Key('e'),
                       Look([&] { EXPECT_EQ(Chars(21, 4, 3), "  2"); })});
  const std::string record = ProgramRun();
  EXPECT_NE(record.find("arg " + C("DOCS")), std::string::npos) << record;
  ExpectBackHome();
}

TEST_F(FileCommands, EditOfAMarkedFileInTheRoot) {
  WriteC("ROOT.TXT", "r");
  RunList("C:\\", {Key(' '), Key('E')});
  EXPECT_NE(ProgramRun().find("arg " + C("ROOT.TXT")), std::string::npos);
}

TEST_F(FileCommands, StartRunsTheProgramInItsDirectoryWithTheParametersTrimmed) {
  Program("UTIL/HELLO.COM");
  RunList("C:\\UTIL", {Key(' '), Key('S'), Look([&] {
                         EXPECT_EQ(RowText(11, 9), "Enter any Command Line Parameters or Press <ENTER> to Continue.");
                         EXPECT_EQ(RowText(13, 7).substr(0, 18), "Run: C:\\UTIL\\HELLO");
                         // Column 7 plus the 18 characters compared above ends in column 24;
                         // columns 26 and 55 lie in the reverse-video field where the parameters
                         // are typed.
                         EXPECT_EQ(uitest::Attr(13, 26), 0x70);
                         EXPECT_EQ(uitest::Attr(13, 55), 0x70);
                       }),
                       Key(' '), Key('-'), Key('x'), Key(' '), Key(' '), Key('a'), Key('\r'),
                       Look([&] { EXPECT_EQ(Chars(8, 4, 1), "*"); })});
  // What was typed is " -x  a". The leading blank is dropped and the two blanks in the middle make
  // no empty argument, so the program gets "-x" and "a". It runs in UTIL, its own directory,
  // unlike the viewer.
  EXPECT_EQ(ProgramRun(), Lines({"cwd " + C("UTIL"), "arg " + C("UTIL/HELLO.COM"), "arg -x", "arg a"}));
  ExpectBackHome();
}

TEST_F(FileCommands, StartInTheRootWithBlanksOnly) {
  Program("HELLO.EXE");
  RunList("C:\\", {Key(' '), Key('S'), Key(' '), Key(' '), Key('\r')});
  // Two blanks trim to nothing: the record holds the program's path and no further "arg" line.
  EXPECT_EQ(ProgramRun(), Lines({"cwd " + scratch_ / "c", "arg " + C("HELLO.EXE")}));
  ExpectBackHome();
}

// What a batch job printed stays on the screen until a key; a program that ends well
// comes back at once (the key after it goes to the list).
TEST_F(FileCommands, StartOfABatchFileWaitsForAKeyBeforeTheListComesBack) {
  WriteC("UTIL/GO.BAT", "@ECHO OFF\r\nECHO job output\r\n");
  // Set inside the Look step and checked after the run, so the test fails if the waiting prompt
  // was not on row 25 at that moment.
  bool shown = false;
  RunList("C:\\UTIL", {Key(' '), Key('S'), Key('\r'), Look([&] {
                          shown = RowText(25) == "Press any key to return to the file list";
                          EXPECT_EQ(RowText(17), "job output");  // below "Please Wait !!"
                        }),
                        Key('x'), Look([&] { EXPECT_EQ(RowText(1), "   Path: C:\\UTIL"); })},
          false, true);
  EXPECT_TRUE(shown);
  ExpectBackHome();
}

TEST_F(FileCommands, StartOnATextFileShowsItsBoxAndRunsNothing) {
  WriteC("DOCS/README.TXT", "text");
  WriteC("DOCS/ZED.COM", "not run");
  // Both files are marked and README.TXT comes first. Start judges that one and stops at the box;
  // it does not go on to ZED.COM, as the empty record shows.
  RunList("C:\\DOCS", {Key('+'), Key('s'), Look([&] {
                         EXPECT_EQ(Chars(13, 18, 40), "Only [ .COM .EXE or .BAT ] Files Please.");
                         EXPECT_EQ(RowText(14, 21, 74), "Press <ENTER> to Return to Quorvane");
                         EXPECT_EQ(uitest::Attr(14, 28), 12);
                       }),
                       Key('x'), Look([&] { EXPECT_EQ(RowText(1), "   Path: C:\\DOCS"); })});
  EXPECT_EQ(ProgramRun(), "");
  ExpectBackHome();
}

TEST_F(FileCommands, AProgramThatCannotRunGetsTheInterpretersMessageAndTheModuleGoesOn) {
  WriteC("UTIL/BROKEN.COM", "not a program");
  // A .COM name passes the check of the extension, so the failure comes only when the file is run.
  // The message then stays on the screen until a key, as a batch job's output does.
  RunList("C:\\UTIL", {Key(' '), Key('S'), Key('\r'), Look([&] {
                          EXPECT_EQ(RowText(17), "Bad command or file name");
                          EXPECT_EQ(RowText(25), "Press any key to return to the file list");
                        }),
                        Key('x'), Look([&] { EXPECT_EQ(RowText(1), "   Path: C:\\UTIL"); })});
  ExpectBackHome();
}

}  // namespace
