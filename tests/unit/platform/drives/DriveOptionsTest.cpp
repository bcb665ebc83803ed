// Where drives come from: mappings, the config file, the environment, the options.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <random>

#include "support/ScratchDrives.h"
#include "platform/kernel/DriveEnvironment.h"
#include "platform/drives/DriveOptions.h"
#include "platform/kernel/DriveSetup.h"
#include "platform/headless/HeadlessBackend.h"

namespace drivetest {
namespace {

using namespace platform;
using platform::drives::DriveAt;
using platform::drives::DriveMapping;

// Keeps the variables a test changes, and the current directory, as they were.
class DriveOptions : public testsupport::KernelDrives {
 protected:
  void SetUp() override {
    testsupport::KernelDrives::SetUp();
    // An optional keeps an unset variable apart from one set to empty text, so that TearDown can
    // unset the former instead of leaving it blank.
    for (const char* name : {"DOSUTIL_DRIVES", "DOSUTIL_CWD", "DOSUTIL_CURDIRS", "XDG_CONFIG_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    // With a null buffer getcwd allocates the text itself, so it is copied into cwd_ and then
    // freed.
    char* cwd = getcwd(nullptr, 0);
    cwd_ = cwd;
    free(cwd);
    unsetenv("DOSUTIL_DRIVES");
    unsetenv("DOSUTIL_CWD");
    unsetenv("DOSUTIL_CURDIRS");
    // Points the search for the default config file into the scratch directory, so a config file
    // of the person running the tests cannot change the results.
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    // Goes back before the base class tidies up, because a test may have moved the process into
    // the scratch directory.
    if (chdir(cwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << cwd_;
    testsupport::KernelDrives::TearDown();
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  std::string cwd_;
};

TEST_F(DriveOptions, MappingsAreParsedOrRefusedWithAClearReason) {
  scratch.Write("file.txt", "");
  struct Case {
    std::string text;
    std::string error;  // a part of the message; empty: accepted
  };
  // A slot is plain digits from 1 to the number of media: a blank, a sign, a trailing letter,
  // nothing at all and 0 are each refused, and the message quotes the text as given.
  const Case cases[] = {
      {"c=" + scratch.path(), ""},
      {"A=" + (scratch / "missing") + ",ro,size=1.44m", ""},  // a missing directory is a drive not ready
      {"1=" + scratch.path(), "not a drive letter"},
      {"C" + scratch.path(), "expected L=DIR"},
      {"C=", "expected L=DIR"},
      {"C=" + (scratch / "file.txt"), ""},  // a file is a diskette image
      {"C=/dev/null", "is neither a directory nor an image file"},
      {"A=" + (scratch / "a.img") + "|/dev/null", "is neither a directory nor an image file"},
      {"A=" + (scratch / "a.img") + "||-", "an empty medium in the list"},
      {"A=" + (scratch / "a.img") + "|-,slot=3", "slot 3 is not one of the 2 media"},
      {"A=" + (scratch / "a.img") + "|-,slot=2", ""},
      {"A=" + (scratch / "a.img") + "|-,slot=1x", "slot 1x is not one of the 2 media"},
      {"A=" + (scratch / "a.img") + "|-,slot= 1", "slot  1 is not one of the 2 media"},
      {"A=" + (scratch / "a.img") + "|-,slot=+1", "slot +1 is not one of the 2 media"},
      {"A=" + (scratch / "a.img") + "|-,slot=", "slot  is not one of the 2 media"},
      {"A=" + (scratch / "a.img") + "|-,slot=0", "slot 0 is not one of the 2 media"},
      {"C=" + scratch.path() + ",size=1.3M", "unknown size '1.3M'"},
      {"C=" + scratch.path() + ",rw", "unknown option 'rw'"},
  };
  for (const Case& c : cases) {
    DriveMapping mapping;
    const std::string error = ParseDriveMapping(c.text, "/", mapping);
    if (c.error.empty()) {
      EXPECT_EQ(error, "") << c.text;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
  }
  DriveMapping mapping;
  // The escaped comma belongs to the name, while the next one starts the options. A relative
  // directory is joined to the base, the letter may be lower case, and the size is stored in upper
  // case.
  ASSERT_EQ(ParseDriveMapping("a=floppy\\,one,ro,size=1.44m", "/base", mapping), "");
  EXPECT_EQ(mapping.drive, 0);
  EXPECT_EQ(mapping.directory, "/base/floppy,one");
  EXPECT_TRUE(mapping.readOnly);
  EXPECT_EQ(mapping.size, "1.44M");
  std::vector<DriveMapping> list;
  // The second directory contains a semicolon, which separates mappings, and a backslash, which
  // escapes. Writing must escape both, or the list would read back as something else.
  ASSERT_EQ(ParseDriveList(FormatDriveList({mapping, {2, "/odd;dir\\name", false, {}}}), "/", list), "");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].directory, "/base/floppy,one");
  EXPECT_EQ(list[1].directory, "/odd;dir\\name");
}

TEST_F(DriveOptions, ADisketteDriveHoldsSeveralMediaAndSaysWhichIsIn) {
  DriveMapping mapping;
  // The text counts slots from 1 and the field from 0, so slot=2 becomes 1. The directory repeats
  // the medium in that slot, and "-" is stored as an empty name.
  ASSERT_EQ(ParseDriveMapping("A=disk1.img|disk\\|2.img|-|dir,ro,slot=2", "/base", mapping), "");
  EXPECT_EQ(mapping.media, (std::vector<std::string>{"/base/disk1.img", "/base/disk|2.img", "", "/base/dir"}));
  EXPECT_EQ(mapping.slot, 1);
  EXPECT_EQ(mapping.directory, "/base/disk|2.img");
  EXPECT_TRUE(mapping.readOnly);
  // Round trip through the form the environment of a child program carries.
  std::vector<DriveMapping> list;
  ASSERT_EQ(ParseDriveList(FormatDriveList({mapping}), "/", list), "");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].media, mapping.media);
  EXPECT_EQ(list[0].slot, 1);
  // One medium, or an empty slot alone, is a drive of one medium.
  ASSERT_EQ(ParseDriveMapping("B=-", "/", mapping), "");
  EXPECT_EQ(mapping.directory, "");
  // The media list stays empty for a drive of one medium; the directory alone describes it.
  EXPECT_TRUE(mapping.media.empty());
}

// What the reader accepts, written and read again, is the same map: blanks and tabs at
// the end of a name, empty slots, backslashes, commas, bars and semicolons in names.
TEST_F(DriveOptions, AWrittenListReadsBackAsTheSameMap) {
  DriveMapping tab;
  ASSERT_EQ(ParseDriveMapping("A=dir/disk.img\t,slot=1", "/base", tab), "");
  EXPECT_EQ(tab.directory, "/base/dir/disk.img\t");
  // Each entry has a name that careless writing would spoil: a tab or blank at the end, a closing
  // backslash, or "/-", which must not turn into the "-" of an empty slot. In the last one slot 3
  // is the fourth medium, and the directory repeats it.
  const std::vector<DriveMapping> byHand = {
      tab,
      {1, "/end in blank ", false, "720K"},
      {2, "/a\\", true, {}},
      {3, "", false, {}},
      {4, "/t,w|o;\\", false, {}, {"/one\t", "", "/-", "/t,w|o;\\"}, 3},
  };
  std::vector<DriveMapping> list;
  ASSERT_EQ(ParseDriveList(FormatDriveList(byHand), "/", list), "");
  EXPECT_EQ(list, byHand);

  // Random lists from the characters that matter: each one the reader accepts reads back.
  const std::string pieces[] = {"a", "/", " ", "\t", ",", "|", ";", "\\", "-", "=", "ro", ",ro", ",size=360K",
                                ",slot=1", ",slot=2", "A=", "b=", "|-", "\\ ", "\\,", "\\\\"};
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(19);
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int count = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    // About half of the texts get a valid start, since random pieces seldom form a mapping on
    // their own.
    if (random() % 2) text = "C=" + text;
    std::vector<DriveMapping> parsed, again;
    // Refused texts are passed over: the rule under test is that whatever the reader accepts
    // survives being written and read again.
    if (!ParseDriveList(text, "/base", parsed).empty()) continue;
    ++accepted;
    ASSERT_EQ(ParseDriveList(FormatDriveList(parsed), "/base", again), "") << text;
    ASSERT_EQ(again, parsed) << text << " -> " << FormatDriveList(parsed);
  }
  EXPECT_GT(accepted, 1000);  // the table above reaches the reader's accepting paths
}

TEST_F(DriveOptions, ConfigFileLines) {
  ConfigContents contents;
  // Covers a comment, a blank line and an indented setting, all of which must be accepted. The
  // relative "docs" is joined to the base directory, and the program's name is put in upper case
  // while its command keeps its case and blanks.
  const std::string text =
      "# drives and programs\n"
      "drive C=docs\n"
      "  drive A=/media/floppy,size=360K\n"
      "\n"
      "program viewer=less -R\n"
      "cwd C:\\WORK\n";
  ASSERT_EQ(ParseConfigText(text, "/home/u", "dosutil.conf", contents), "");
  ASSERT_EQ(contents.drives.size(), 2u);
  EXPECT_EQ(contents.drives[0].directory, "/home/u/docs");
  EXPECT_EQ(contents.drives[1].size, "360K");
  ASSERT_EQ(contents.programs.size(), 1u);
  EXPECT_EQ(contents.programs[0], (std::pair<std::string, std::string>{"VIEWER", "less -R"}));
  EXPECT_EQ(contents.cwd, "C:\\WORK");
  ConfigContents bad;
  // The first line is valid, so the reported 2 shows that lines are counted from 1 and that the
  // error names the line at fault.
  EXPECT_EQ(ParseConfigText("drive C=/\nmount D=/x\n", "/", "my.conf", bad),
            "my.conf:2: unknown setting 'mount' (settings: drive, program, cwd)");
  EXPECT_EQ(ParseConfigText("program =x\n", "/", "my.conf", bad), "my.conf:1: expected program NAME=COMMAND");
}

TEST_F(DriveOptions, OptionWinsOverEnvironmentWhichWinsOverTheFile) {
  // Each source has its own directory for each letter, so the directory found on a drive tells
  // which source won. C is given by all three, D by the environment and the file, E by the file
  // alone.
  for (const char* dir : {"file-c", "file-d", "file-e", "env-c", "env-d", "opt-c"}) scratch.MakeDir(dir);
  scratch.Write("config/dosutil/dosutil.conf",
                "drive C=" + (scratch / "file-c") + "\ndrive D=" + (scratch / "file-d") + "\ndrive E=" +
                    (scratch / "file-e") + "\nprogram FORMAT=/bin/true\n");
  setenv("DOSUTIL_DRIVES", ("C=" + (scratch / "env-c") + ";D=" + (scratch / "env-d")).c_str(), 1);
  DriveSetupRequest request;
  request.drives = {"C=" + (scratch / "opt-c")};
  // The sources are merged letter by letter: the option for C does not push out the D and E that
  // come from the others.
  ASSERT_EQ(SetUpDrives(request), "");
  EXPECT_EQ(DriveAt(2).directory, scratch / "opt-c");
  EXPECT_EQ(DriveAt(3).directory, scratch / "env-d");
  EXPECT_EQ(DriveAt(4).directory, scratch / "file-e");
  ASSERT_EQ(ConfiguredPrograms().size(), 1u);
  EXPECT_EQ(ConfiguredPrograms()[0].first, "FORMAT");
  // An explicit config file replaces the default one.
  scratch.Write("other.conf", "drive F=" + (scratch / "file-c") + "\n");
  unsetenv("DOSUTIL_DRIVES");
  request = DriveSetupRequest{};
  request.configFile = scratch / "other.conf";
  // With the environment cleared and no options, the named file is the one source left. C must be
  // unmapped afterwards, which shows that neither the default file nor the earlier map lingers.
  request.configGiven = true;
  ASSERT_EQ(SetUpDrives(request), "");
  EXPECT_TRUE(DriveAt(5).mapped);
  EXPECT_FALSE(DriveAt(2).mapped);
  // Without a C: the sole mapped drive, F:, becomes the current one.
  EXPECT_EQ(platform::kernel::GetCurrentDrive(), 5);
}

TEST_F(DriveOptions, NothingConfiguredMapsTheHomeDirectoryAsC) {
  scratch.MakeDir("home/docs");
  setenv("HOME", (scratch / "home").c_str(), 1);
  // The host's current directory lies beneath the new C:, so it is carried over as the DOS one;
  // the second half of the test moves outside to see the root used instead.
  ASSERT_EQ(chdir((scratch / "home/docs").c_str()), 0);
  ASSERT_EQ(SetUpDrives({}), "");
  EXPECT_EQ(DriveAt(2).directory, scratch / "home");
  EXPECT_EQ(CurrentDirectoryText(), "C:\\DOCS");  // the host's current directory
  ASSERT_EQ(chdir(scratch.path().c_str()), 0);    // outside every drive: the root of C:
  ASSERT_EQ(SetUpDrives({}), "");
  EXPECT_EQ(CurrentDirectoryText(), "C:\\");
}

TEST_F(DriveOptions, StartDirectoryMustExist) {
  scratch.MakeDir("c/work");
  DriveSetupRequest request;
  // A: is mapped to a directory that does not exist. That is accepted as a drive that is not
  // ready, and it is refused only once the start directory points to it.
  request.drives = {"C=" + (scratch / "c"), "A=" + (scratch / "nodisk")};
  request.cwd = "c:\\work";
  ASSERT_EQ(SetUpDrives(request), "");
  EXPECT_EQ(CurrentDirectoryText(), "C:\\WORK");
  request.cwd = "C:\\NOPE";
  EXPECT_EQ(SetUpDrives(request), "start directory 'C:\\NOPE': no such directory");
  request.cwd = "Q:\\";
  EXPECT_EQ(SetUpDrives(request), "start directory 'Q:\\': no such drive");
  request.cwd = "A:\\";
  EXPECT_EQ(SetUpDrives(request), "start directory 'A:\\': the drive's directory does not exist");
}

TEST_F(DriveOptions, EnvironmentCarriesTheMapAndCurrentDirectoriesToAProgram) {
  scratch.MakeDir("c/docs/old");
  scratch.MakeDir("odd, dir;x/sub");
  // The directory name holds a comma, a blank and a semicolon, so the map has to be escaped to
  // pass through a single variable.
  Map({{2, scratch / "c", false, {}}, {0, scratch / "odd, dir;x", true, "720K"}});
  ASSERT_EQ(platform::kernel::ChangeDirectory("A:\\SUB"), 0);
  ASSERT_EQ(platform::kernel::ChangeDirectory("C:\\DOCS\\OLD"), 0);
  const std::vector<std::string> environment = DriveEnvironment();
  ASSERT_EQ(environment.size(), 3u);
  EXPECT_EQ(environment[1], "DOSUTIL_CWD=C:\\DOCS\\OLD");
  EXPECT_EQ(environment[2], "DOSUTIL_CURDIRS=A=\\SUB;C=\\DOCS\\OLD");
  // Splits at the first equals sign because the values contain more of them, as in "A=\SUB".
  // Setting the variables here puts the test in the place of the started program.
  for (const std::string& variable : environment) {
    const std::size_t equals = variable.find('=');
    setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
  }
  // Empties the map first, so that everything checked below must have come from the environment.
  Map({});
  ASSERT_EQ(LoadDrivesFromEnvironment(), "");
  EXPECT_EQ(DriveAt(0).directory, scratch / "odd, dir;x");
  EXPECT_TRUE(DriveAt(0).readOnly);
  // An assertion, not an expectation, because the next line goes through the pointer.
  ASSERT_NE(DriveAt(0).format, nullptr);
  EXPECT_EQ(DriveAt(0).format->name, "720K");
  EXPECT_EQ(CurrentDirectoryText(), "C:\\DOCS\\OLD");
  EXPECT_EQ(CurrentDirectoriesText(), "A=\\SUB;C=\\DOCS\\OLD");
}

TEST_F(DriveOptions, BadMappingStopsTheProgramWithOneLineAndStatusTwo) {
  scratch.Write("file.txt", "");
  scratch.Write("script.txt", "");
  // The script is empty, so a program that does start ends as soon as it asks for input instead of
  // waiting.
  const std::string script = "DOSUTIL_HEADLESS=" + (scratch / "script.txt");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--drive", "7=" + scratch.path()}, "is not a drive letter"},
      {{"--drive", "C=/dev/null"}, "is neither a directory nor an image file"},
      {{"--drive=C=" + scratch.path() + ",size=100M"}, "unknown size"},
      {{"--drive", "C=" + scratch.path(), "--cwd", "D:\\"}, "no such drive"},
      {{"--config", scratch / "none.conf"}, "cannot read the config file"},
      {{"--drive"}, "--drive needs"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {DOSUTIL_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Runs the real program as a child process, since the exit status and the output streams are
    // what is being checked.
    const auto result = testsupport::Run(argv, {script});
    EXPECT_EQ(result.status, 2) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // Counting line ends proves that the message is one complete line, with no usage text after
    // it.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.out, "");  // nothing started: the screen was never drawn
  }
  // The environment is checked as strictly.
  const auto env = testsupport::Run({DOSUTIL_BINARY}, {script, "DOSUTIL_DRIVES=C=/dev/null"});
  EXPECT_EQ(env.status, 2);
  // The message has to name the variable, as there is no option on the command line to point to.
  EXPECT_NE(env.err.find("DOSUTIL_DRIVES"), std::string::npos) << env.err;
  // A good mapping starts the program (the key check, which runs to the end of its empty script).
  const auto good = testsupport::Run({DOSUTIL_BINARY, "--drive", "C=" + scratch.path(), "--keys"}, {script});
  // The script's end has a status of its own, which shows that the program got past the drive
  // setup and ran.
  EXPECT_EQ(good.status, platform::kHeadlessScriptEndStatus) << good.err;
}

}  // namespace
}  // namespace drivetest
