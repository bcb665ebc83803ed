/*
 * Runs FORMAT with scripted keys on drives that are mapped to scratch directories, then checks
 * three things together: the exit status, the console transcript and the files left on the host.
 * Each test maps its drives with Map, calls Format and reads the transcript from the shared output
 * string. The statuses seen here are 0 for a finished format, 4 for a refusal or a failed disk,
 * and 3 when the input ends early. Old contents must turn up in the trash after a format, and must
 * stay in place when FORMAT refuses or stops.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/pc/DosTexts.h"
#include "FormatProgram.h"
#include "ToolConsole.h"
#include "ToolOutput.h"
#include "support/ScratchDrives.h"
#include "support/TrashHome.h"

namespace {

namespace fs = std::filesystem;
namespace kernel = platform::kernel;

class FormatProgramTest : public testsupport::KernelDrives {
 protected:
  // Only host files are made here; every test maps its own drives, since the capacity, write
  // protection and drive letters differ between cases.
  void SetUp() override {
    testsupport::KernelDrives::SetUp();
    scratch.Write("a/OLD.TXT", "old");
    scratch.Write("a/DOCS/NOTE.TXT", "note");
    scratch.Write("c/COMMAND.COM", "shell");
    scratch.Write("d/WORK.TXT", "work");
  }
  // Runs FORMAT with the keys typed; the exit status, the transcript in output.
  int Format(const std::string& line, const std::string& keys) {
    // A new console for each call keeps unread keys of one run from reaching the next.
    tools::ScriptedConsole console(keys);
    // The whole line goes in as one word, so "A:/N:9/T:80" leaves it to the program to split the
    // drive from its switches.
    const int status = tools::RunFormat({line}, console);
    // This replaces the earlier transcript, so Says and the direct checks see the latest run only.
    output = console.output();
    return status;
  }
  bool Says(const std::string& text) const { return output.find(text) != std::string::npos; }

  // Built from the inherited scratch tree, which therefore has to exist before this member does.
  testsupport::TrashHome trash{scratch};
  std::string output;
};

TEST_F(FormatProgramTest, EachSwitchGivesTheDiskItsFormatsFigures) {
  struct Case {
    const char* drive;  // the capacity of A:
    const char* line;
    const char* formatted;
    const char* total;  // total and free bytes of the fresh disk
  };
  // The drive's capacity is the default and switches pick a smaller format: /N:9/T:80 in a 1.44M
  // drive gives 720K. The last row also covers lower case and the reversed switch order.
  const Case cases[] = {
      {"360K", "A:", "360K", "362,496"},
      {"1.2M", "A:", "1.2M", "1,213,952"},
      {"1.2M", "A:/4", "360K", "362,496"},
      {"1.44M", "A:", "1.44M", "1,457,664"},
      {"1.44M", "A:/N:9/T:80", "720K", "730,112"},
      {"2.88M", "a:/t:80/n:18", "1.44M", "1,457,664"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.drive) + " " + c.line);
    // The previous pass moved this file to the trash, so it is written again to give each pass a
    // disk with contents.
    scratch.Write("a/OLD.TXT", "old");
    // Drive 0 is A: and 2 is C:. The third field write-protects the drive and the fourth is its
    // capacity; empty means no size is set.
    Map({{0, scratch / "a", false, c.drive}, {2, scratch / "c", false, {}}});
    EXPECT_EQ(Format(c.line, "\nN\n"), 0);
    EXPECT_TRUE(Says("Insert new diskette for drive A:\nand press ENTER when ready...")) << output;
    EXPECT_TRUE(Says(std::string("Formatting ") + c.formatted + "\nFormat complete.\n")) << output;
    EXPECT_TRUE(Says(std::string(c.total) + " bytes total disk space\n")) << output;
    EXPECT_TRUE(Says(std::string(c.total) + " bytes available on disk\n")) << output;
    EXPECT_TRUE(output.ends_with("Format another (Y/N)?N\n")) << output;
    EXPECT_TRUE(Find("A:\\*.*").empty());
    EXPECT_FALSE(Says("System"));
  }
}

TEST_F(FormatProgramTest, TheOldContentsAreInTheTrashWithRecordsOfTheirPlaces) {
  Map({{0, scratch / "a", false, "360K"}, {2, scratch / "c", false, {}}});
  ASSERT_EQ(Format("A:", "\nN\n"), 0);
  // Only top-level entries count: OLD.TXT and DOCS make 2, while NOTE.TXT travels inside DOCS.
  EXPECT_TRUE(Says("The old contents of A: (2 entries) are in the trash:\n  " + trash.Dir() + "/files\n")) << output;
  // The trash records hold the resolved path, so symbolic links in the scratch path must be
  // resolved before comparing. canonical throws on a missing path, so the drive's directory must
  // also survive the format.
  const std::string a = fs::canonical(scratch / "a").string();
  EXPECT_EQ(scratch.Read("data/Trash/files/DOCS/NOTE.TXT"), "note");
  EXPECT_NE(scratch.Read("data/Trash/info/OLD.TXT.trashinfo").find("Path=" + a + "/OLD.TXT\n"), std::string::npos);
  EXPECT_NE(scratch.Read("data/Trash/info/DOCS.trashinfo").find("Path=" + a + "/DOCS\n"), std::string::npos);
  EXPECT_EQ(ReadFile("C:\\COMMAND.COM"), "shell");
}

TEST_F(FormatProgramTest, ASystemDiskIsADataDiskAndTheProgramSaysSo) {
  Map({{0, scratch / "a", false, "1.44M"}, {2, scratch / "c", false, {}}});
  ASSERT_EQ(Format("A:/S", "\nN\n"), 0);
  EXPECT_TRUE(Says("Format complete.\n")) << output;
  EXPECT_TRUE(Says("System files not transferred: this platform has no system files to give\n"
                   "a diskette. The disk is a data disk.\n"))
      << output;
  EXPECT_TRUE(tooltest::FitsTheScreen(output)) << output;
  EXPECT_FALSE(Says("System transferred"));
}

TEST_F(FormatProgramTest, AnotherDiskIsFormattedOnYes) {
  Map({{0, scratch / "a", false, "360K"}, {2, scratch / "c", false, {}}});
  // Enter starts the first round, y asks for another, Enter starts the second and n ends it;
  // lower-case answers count too.
  ASSERT_EQ(Format("A:", "\ny\n\nn\n"), 0);
  std::size_t rounds = 0;
  // Searching on from at + 1 keeps the same match from being counted twice.
  for (std::size_t at = output.find("Format complete."); at != std::string::npos; at = output.find("Format complete.", at + 1))
    ++rounds;
  EXPECT_EQ(rounds, 2u);
}

TEST_F(FormatProgramTest, DrivesThatAreNoDisketteDrivesAreRefusedAndNothingIsTouched) {
  // C: is given a diskette size on purpose: it is still refused as the hard disk. D: has no size,
  // and E: is not mapped at all.
  Map({{0, scratch / "a", false, "1.44M"}, {2, scratch / "c", false, "1.44M"}, {3, scratch / "d", false, {}}});
  struct Case {
    const char* line;
    std::string says;
  };
  const Case cases[] = {
      {"C:", "Drive C: is the hard disk. FORMAT formats diskette drives only;\nnothing was changed.\n"},
      {"D:/4", "Drive D: is not a diskette drive (its mapping has no size=).\n"
               "FORMAT formats diskette drives only; nothing was changed.\n"},
      {"E:", std::string(platform::kInvalidDriveText) + "\n"},
      {"", "Required parameter missing\n"},
      {"A:/4", "Parameters not supported by drive\n"},
      {"A:/N:9", "Parameters not supported by drive\n"},
      {"A:/N:10/T:80", "Parameters not supported by drive\n"},
      {"A:/Q", "Invalid switch - /Q\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Format(c.line, "\nN\n"), 4);
    // Comparing the whole transcript proves that the refusal comes before any prompt, so the typed
    // keys play no part.
    EXPECT_EQ(output, c.says);
    EXPECT_TRUE(tooltest::FitsTheScreen(output)) << output;
  }
  EXPECT_EQ(ReadFile("C:\\COMMAND.COM"), "shell");
  EXPECT_EQ(ReadFile("D:\\WORK.TXT"), "work");
  EXPECT_EQ(ReadFile("A:\\OLD.TXT"), "old");
  EXPECT_FALSE(fs::exists(trash.Dir()));
}

TEST_F(FormatProgramTest, ADisketteWhoseDirectoryHoldsAnotherDriveIsRefused) {
  scratch.Write("a/c/COMMAND.COM", "shell");
  scratch.Write("ab/NEXT.TXT", "next");
  struct Case {
    std::vector<platform::drives::DriveMapping> map;
    const char* says;
  };
  // One case nests C: inside the directory of A:, the other maps A: and B: to the same directory;
  // both would lose a mapped drive's files.
  const Case cases[] = {
      {{{0, scratch / "a", false, "1.44M"}, {2, scratch / "a/c", false, {}}},
       "Drive A: holds drive C: in its directory: FORMAT would move\n"
       "that drive to the trash with the rest. Nothing was changed.\n"},
      {{{0, scratch / "a", false, "1.44M"}, {1, scratch / "a", false, "1.44M"}},
       "Drive A: holds drive B: in its directory: FORMAT would move\n"
       "that drive to the trash with the rest. Nothing was changed.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    Map(c.map);
    EXPECT_EQ(Format("A:", "\nN\n"), 4);
    EXPECT_EQ(output, c.says);
    EXPECT_TRUE(tooltest::FitsTheScreen(output)) << output;
    EXPECT_EQ(scratch.Read("a/c/COMMAND.COM"), "shell");
    EXPECT_EQ(scratch.Read("a/OLD.TXT"), "old");
    EXPECT_FALSE(fs::exists(trash.Dir()));
  }
  // A neighbour whose name only begins the same is no part of the diskette.
  Map({{0, scratch / "a", false, "360K"}, {2, scratch / "ab", false, {}}});
  EXPECT_EQ(Format("A:", "\nN\n"), 0) << output;
  EXPECT_EQ(scratch.Read("ab/NEXT.TXT"), "next");
}

TEST_F(FormatProgramTest, AnEmptyOrWriteProtectedDriveEndsTheFormatAndAsksForAnother) {
  // The directory "none" is never created, which stands for an empty drive; B: has contents but is
  // write-protected.
  Map({{0, scratch / "none", false, "360K"}, {1, scratch / "a", true, "360K"}});
  EXPECT_EQ(Format("A:", "\nN\n"), 4);
  EXPECT_TRUE(Says("Not ready: there is no diskette in drive A:\nFormat terminated\n")) << output;
  // Unlike the refusals by drive type or switch, a failure of the disk itself still leads to the
  // question about another one.
  EXPECT_TRUE(output.ends_with("Format another (Y/N)?N\n"));
  // A failed format must not create the missing directory.
  EXPECT_FALSE(fs::exists(scratch / "none"));
  EXPECT_EQ(Format("B:", "\nN\n"), 4);
  EXPECT_TRUE(Says("Write protect error\nFormat terminated\n")) << output;
  EXPECT_EQ(scratch.Read("a/OLD.TXT"), "old");
}

TEST_F(FormatProgramTest, InputThatEndsStopsBeforeAnythingIsFormatted) {
  Map({{0, scratch / "a", false, "360K"}});
  // With no keys at all the input ends at the first prompt, and the status is 3 rather than the 4
  // of a failed format.
  EXPECT_EQ(Format("A:", ""), 3);
  EXPECT_TRUE(Says("Format terminated\n"));
  EXPECT_EQ(scratch.Read("a/OLD.TXT"), "old");
}

}  // namespace
