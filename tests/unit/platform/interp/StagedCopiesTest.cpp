// Host programs on a diskette image, which has no host paths: the viewer, the editor (of a
// file and of a directory) and Start get staged copies in a private folder, and what they
// change goes back onto the image as Copy replaces a file; mtools and fsck.fat read the
// result. A write-back that does not fit loses nothing of the original; a write-protected
// image keeps everything; the folder is gone afterwards, also after a signal.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/drives/image/ImageMedium.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/interp/CommandInterpreter.h"
#include "platform/interp/ProgramTable.h"
#include "platform/pc/Backend.h"
#include "platform/pc/VideoMemory.h"
#include "platform/terminal/TerminalSignals.h"
#include "platform/drives/Trash.h"
#include "support/HostTools.h"
#include "support/ScratchDrives.h"

namespace {

namespace fs = std::filesystem;
namespace kernel = platform::kernel;
using platform::RunCommandLine;

constexpr int kImageDrive = testsupport::kDriveA;

class StagedCopies : public testsupport::ScratchDrives {
 protected:
  void SetUp() override {
    ScratchDrives::SetUp();
    MakeImage();
    scratch.MakeDir("run");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    savedRuntime_ = runtime ? runtime : "";
    hadRuntime_ = runtime != nullptr;
    setenv("XDG_RUNTIME_DIR", (scratch / "run").c_str(), 1);
    setenv("STAGED_REPORT", report_.c_str(), 1);
    platform::ClearProgramOverrides();
    platform::Video().Fill({' ', 0x07});
    platform::Video().cursor() = {10, 1};
  }
  void TearDown() override {
    platform::ClearProgramOverrides();
    unsetenv("STAGED_REPORT");
    if (hadRuntime_) {
      setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    ScratchDrives::TearDown();
  }

  // A fresh 360K image; it becomes drive A: when Mount maps it, after mtools filled it.
  void MakeImage() {
    platform::drives::TrashReport trashReport;
    fs::remove(image_);
    ASSERT_EQ(platform::drives::FormatImage(image_, false, *platform::drives::FindDiskFormat("360K"), trashReport), 0);
  }
  void Mount(bool writeProtected = false) {
    Map({{testsupport::kDriveC, scratch / "c", false, {}}, {kImageDrive, image_, writeProtected, {}}});
    kernel::SetCurrentDrive(testsupport::kDriveC);
  }
  // Files and directories put on the image with mtools, before it is mounted.
  void MakeDirectory(const std::string& dosPath) {
    ASSERT_EQ(testsupport::RunHostTool("mmd", {"-i", image_, "::" + dosPath}).status, 0);
  }
  void Put(const std::string& dosPath, const std::string& content) {
    scratch.Write("put.tmp", content);
    ASSERT_EQ(testsupport::RunHostTool("mcopy", {"-o", "-i", image_, scratch / "put.tmp", "::" + dosPath}).status, 0);
  }
  std::string Type(const std::string& dosPath) {
    const auto result = testsupport::RunHostTool("mtype", {"-i", image_, "::" + dosPath});
    return result.status == 0 ? result.out : "<missing>";
  }
  // The names mdir lists in a directory of the image ("NAME.EXT" or "NAME"), sorted.
  std::vector<std::string> Names(const std::string& dosDir) {
    const auto result = testsupport::RunHostTool("mdir", {"-b", "-i", image_, "::" + dosDir});
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < result.out.size()) {
      std::size_t end = result.out.find('\n', at);
      if (end == std::string::npos) end = result.out.size();
      std::string line = result.out.substr(at, end - at);
      at = end + 1;
      if (!line.empty() && line.back() == '/') line.pop_back();  // a directory
      if (line.empty()) continue;
      names.push_back(line.substr(line.find_last_of('/') + 1));
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string ScreenRow(int row) {
    std::string text;
    for (int col = 1; col <= platform::kScreenCols; ++col) text += static_cast<char>(platform::Video().At(row, col).ch);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // What the program wrote to $STAGED_REPORT.
  std::string Report() { return fs::exists(report_) ? scratch.Read("report") : "<no report>"; }
  bool StagingFolderGone() { return fs::is_empty(scratch / "run"); }

  std::string image_ = scratch / "a.img";
  std::string report_ = scratch / "report";

 private:
  std::string savedRuntime_;
  bool hadRuntime_ = false;
};

// The viewer gets a copy under the file's DOS name in a private folder under
// $XDG_RUNTIME_DIR; the image is not written to and the folder is gone afterwards.
TEST_F(StagedCopies, ViewGetsAPrivateCopyUnderItsDosName) {
  Put("LETTER.TXT", "Dear reader,\r\n");
  platform::SetProgram("POVILARN",
                       "/bin/sh -c 'stat -c %a \"${1%/*}/..\" >\"$STAGED_REPORT\"; echo \"$1\" >>\"$STAGED_REPORT\"; "
                       "cat \"$1\" >>\"$STAGED_REPORT\"' sh");
  Mount();
  const auto before = fs::last_write_time(image_);
  EXPECT_EQ(RunCommandLine("POVILARN A:\\LETTER.TXT"), 0);
  const std::string report = Report();
  EXPECT_EQ(report.substr(0, 4), "700\n") << report;
  EXPECT_NE(report.find((scratch / "run/dosutil-staged-")), std::string::npos) << report;
  EXPECT_NE(report.find("/LETTER.TXT\nDear reader,\r\n"), std::string::npos) << report;
  EXPECT_EQ(fs::last_write_time(image_), before);
  EXPECT_EQ(ScreenRow(10), "");  // nothing to say
  EXPECT_TRUE(StagingFolderGone());
}

// The editor's change goes back dated with the copy's last write, through a temporary name
// that does not stay; the file beside it is untouched and fsck finds nothing.
TEST_F(StagedCopies, EditOfAFileWritesTheChangeBack) {
  MakeDirectory("DOCS");
  Put("DOCS/LETTER.TXT", "first line\r\n");
  Put("DOCS/OTHER.TXT", "other\r\n");
  Mount();
  platform::SetProgram("KALDUMER",
                       "/bin/sh -c 'printf \"second line\\r\\n\" >>\"$1\"; touch -d \"2001-02-03 04:05:06\" \"$1\"' sh");
  EXPECT_EQ(RunCommandLine("KALDUMER A:\\DOCS\\LETTER.TXT"), 0);
  EXPECT_EQ(Type("DOCS/LETTER.TXT"), "first line\r\nsecond line\r\n");
  EXPECT_EQ(Type("DOCS/OTHER.TXT"), "other\r\n");
  EXPECT_EQ(Names("DOCS"), (std::vector<std::string>{"LETTER.TXT", "OTHER.TXT"}));
  const auto listing = testsupport::RunHostTool("mdir", {"-i", image_, "::DOCS/LETTER.TXT"}).out;
  EXPECT_NE(listing.find("2001-02-03"), std::string::npos) << listing;
  EXPECT_NE(listing.find("4:05"), std::string::npos) << listing;
  EXPECT_TRUE(testsupport::FsckClean(image_));
  EXPECT_TRUE(StagingFolderGone());
  // A new file named on the command line is made on the image when the program makes it.
  platform::SetProgram("KALDUMER", "/bin/sh -c 'echo made >\"$1\"' sh");
  EXPECT_EQ(RunCommandLine("KALDUMER A:\\DOCS\\NEW.TXT"), 0);
  EXPECT_EQ(Type("DOCS/NEW.TXT"), "made\n");
  EXPECT_TRUE(testsupport::FsckClean(image_));
}

// Edit of a directory: its files staged one level; changed and new files go back, a file
// the program deleted stays on the diskette and is said so, a name DOS cannot have is said
// so too, and what the program did not touch stays as it was.
TEST_F(StagedCopies, EditOfADirectoryWritesBackNewAndChangedFiles) {
  MakeDirectory("DOCS");
  MakeDirectory("DOCS/SUB");
  Put("DOCS/CHANGE.TXT", "old\r\n");
  Put("DOCS/DELETE.TXT", "keep me\r\n");
  Put("DOCS/SAME.TXT", "same\r\n");
  Put("DOCS/SUB/DEEP.TXT", "deep\r\n");
  Mount();
  platform::SetProgram("KALDUMER",
                       "/bin/sh -c 'cd \"$1\" && ls >\"$STAGED_REPORT\" && echo new >CHANGE.TXT && rm DELETE.TXT && "
                       "echo made >new.txt && echo long >\"long name.text\"' sh");
  EXPECT_EQ(RunCommandLine("KALDUMER A:\\DOCS"), 0);
  EXPECT_EQ(Report(), "CHANGE.TXT\nDELETE.TXT\nSAME.TXT\n");  // one level: no SUB
  EXPECT_EQ(Type("DOCS/CHANGE.TXT"), "new\n");
  EXPECT_EQ(Type("DOCS/DELETE.TXT"), "keep me\r\n");
  EXPECT_EQ(Type("DOCS/SAME.TXT"), "same\r\n");
  EXPECT_EQ(Type("DOCS/NEW.TXT"), "made\n");
  EXPECT_EQ(Type("DOCS/SUB/DEEP.TXT"), "deep\r\n");
  EXPECT_EQ(Names("DOCS"), (std::vector<std::string>{"CHANGE.TXT", "DELETE.TXT", "NEW.TXT", "SAME.TXT", "SUB"}));
  EXPECT_EQ(ScreenRow(10), "DELETE.TXT: deleted by the program, kept on drive A:");
  EXPECT_EQ(ScreenRow(11), "long name.text: not a DOS name, not copied to drive A:");
  EXPECT_EQ(ScreenRow(12), "");
  EXPECT_TRUE(testsupport::FsckClean(image_));
  EXPECT_TRUE(StagingFolderGone());
}

// A program that saves a staged file under the same name in lower case (it deleted the
// staged copy and wrote a new one, as many editors do) changed that file: the change goes
// back.
TEST_F(StagedCopies, ACaseTwinOfAStagedFileGoesBackInItsPlace) {
  MakeDirectory("DOCS");
  Put("DOCS/CHANGE.TXT", "old\r\n");
  Mount();
  platform::SetProgram("KALDUMER", "/bin/sh -c 'cd \"$1\" && rm CHANGE.TXT && echo new >change.txt' sh");
  EXPECT_EQ(RunCommandLine("KALDUMER A:\\DOCS"), 0);
  EXPECT_EQ(Type("DOCS/CHANGE.TXT"), "new\n");
  EXPECT_EQ(ScreenRow(10), "");
  EXPECT_TRUE(StagingFolderGone());
}

// Where the program leaves two files whose names differ only in case, the one under the
// DOS name goes back; the other is said not copied unless it holds the same content. The
// file beside them is untouched and no other name appears.
TEST_F(StagedCopies, OfTwoCaseTwinsTheDosNameGoesBackAndTheOtherIsSaid) {
  struct Case {
    const char* commands;  // run in the staged DOCS
    const char* changeTxt, *newTxt;  // DOCS/CHANGE.TXT and DOCS/NEW.TXT afterwards
    const char* said;  // the line on the screen
  };
  const Case cases[] = {
      {"echo mine >CHANGE.TXT && echo twin >change.txt", "mine\n", "<missing>",
       "change.txt: not a DOS name, not copied to drive A:"},
      {"echo twin >change.txt", "old\r\n", "<missing>", "change.txt: not a DOS name, not copied to drive A:"},
      {"echo mine >CHANGE.TXT && cp CHANGE.TXT change.txt", "mine\n", "<missing>", ""},
      {"rm CHANGE.TXT && echo one >Change.txt && echo two >change.txt", "one\n", "<missing>",
       "change.txt: not a DOS name, not copied to drive A:"},
      {"echo first >NEW.TXT && echo second >new.txt", "old\r\n", "first\n",
       "new.txt: not a DOS name, not copied to drive A:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    MakeImage();
    MakeDirectory("DOCS");
    Put("DOCS/CHANGE.TXT", "old\r\n");
    Put("DOCS/OTHER.TXT", "other\r\n");
    Mount();
    platform::SetProgram("KALDUMER", std::string("/bin/sh -c 'cd \"$1\" && ") + c.commands + "' sh");
    platform::Video().Fill({' ', 0x07});
    platform::Video().cursor() = {10, 1};
    EXPECT_EQ(RunCommandLine("KALDUMER A:\\DOCS"), 0);
    EXPECT_EQ(Type("DOCS/CHANGE.TXT"), c.changeTxt);
    EXPECT_EQ(Type("DOCS/NEW.TXT"), c.newTxt);
    EXPECT_EQ(Type("DOCS/OTHER.TXT"), "other\r\n");
    std::vector<std::string> names{"CHANGE.TXT", "OTHER.TXT"};
    if (std::string(c.newTxt) != "<missing>") names.insert(names.begin() + 1, "NEW.TXT");
    EXPECT_EQ(Names("DOCS"), names);
    EXPECT_EQ(ScreenRow(10), c.said);
    EXPECT_EQ(ScreenRow(11), "");
    EXPECT_TRUE(testsupport::FsckClean(image_));
    EXPECT_TRUE(StagingFolderGone());
  }
}

// Start of a program on the image: a staged copy runs in a staged copy of the current
// directory, and what it makes there comes back; a batch file there is read through the
// kernel.
TEST_F(StagedCopies, StartRunsAStagedProgramInAStagedCurrentDirectory) {
  MakeDirectory("BIN");
  Put("BIN/RUN.COM", "#!/bin/sh\npwd >\"$STAGED_REPORT\"; echo \"$0 $1\" >>\"$STAGED_REPORT\"; cat \"$1\" >>\"$STAGED_REPORT\"; "
                     "echo result >OUT.TXT\n");
  Put("BIN/DATA.TXT", "data\r\n");
  Put("BIN/GO.BAT", "@ECHO OFF\r\nECHO batch on the image\r\n");
  Mount();
  kernel::SetCurrentDrive(kImageDrive);
  ASSERT_EQ(RunCommandLine("CD\\BIN"), 0);
  EXPECT_EQ(RunCommandLine("RUN DATA.TXT"), 0);
  const std::string report = Report();
  const std::size_t line = report.find('\n');
  ASSERT_NE(line, std::string::npos) << report;
  const std::string folder = report.substr(0, line);
  EXPECT_EQ(folder.substr(0, (scratch / "run/dosutil-staged-").size()), scratch / "run/dosutil-staged-");
  EXPECT_EQ(folder.substr(folder.size() - 4), "/BIN");
  // The program and its argument are the copies in that folder.
  EXPECT_EQ(report.substr(line + 1), folder + "/RUN.COM " + folder + "/DATA.TXT\ndata\r\n");
  EXPECT_EQ(Type("BIN/OUT.TXT"), "result\n");
  EXPECT_EQ(Type("BIN/DATA.TXT"), "data\r\n");
  EXPECT_TRUE(StagingFolderGone());
  EXPECT_EQ(RunCommandLine("GO"), 0);
  EXPECT_EQ(ScreenRow(10), "batch on the image");
  EXPECT_TRUE(testsupport::FsckClean(image_));
}

// The editor fills the diskette. Where the new content fits neither beside the old one nor
// in its place, nothing is written and the original stays whole; where it fits only in
// the old one's place it is written there.
TEST_F(StagedCopies, AWriteBackThatDoesNotFitLosesNothing) {
  struct Case {
    const char* name;
    std::size_t grownTo;  // bytes
    bool written;
  };
  // 360K: 354 clusters of 1 KiB; FILL.BIN leaves about 60 KiB free beside the 100 KiB file.
  const Case cases[] = {{"in neither place", 300 * 1024, false}, {"only in its place", 140 * 1024, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeImage();
    const std::string original(100 * 1024, 'o');
    Put("BIG.TXT", original);
    Put("FILL.BIN", std::string(194 * 1024, 'f'));
    Put("SMALL.TXT", "beside\r\n");
    Mount();
    platform::SetProgram("KALDUMER",
                         "/bin/sh -c 'head -c " + std::to_string(c.grownTo) + " /dev/zero | tr \"\\\\000\" n >\"$1\"' sh");
    platform::Video().Fill({' ', 0x07});
    platform::Video().cursor() = {10, 1};
    EXPECT_EQ(RunCommandLine("KALDUMER A:\\BIG.TXT"), 0);
    const std::string now = Type("BIG.TXT");
    if (c.written) {
      EXPECT_EQ(now, std::string(c.grownTo, 'n'));
      EXPECT_EQ(ScreenRow(10), "");
    } else {
      EXPECT_TRUE(now == original) << "BIG.TXT is " << now.size() << " bytes";
      EXPECT_EQ(ScreenRow(10), "BIG.TXT: changes not kept (not enough room on drive A:)");
    }
    EXPECT_EQ(Type("SMALL.TXT"), "beside\r\n");
    EXPECT_EQ(Names(""), (std::vector<std::string>{"BIG.TXT", "FILL.BIN", "SMALL.TXT"}));
    EXPECT_TRUE(testsupport::FsckClean(image_));
    EXPECT_TRUE(StagingFolderGone());
  }
}

// A write-protected image: the copy is read-only and a change is dropped with a message; a
// new file cannot be given at all.
TEST_F(StagedCopies, AWriteProtectedImageKeepsEverything) {
  Put("NOTE.TXT", "original\r\n");
  Mount(true);
  platform::SetProgram("KALDUMER",
                       "/bin/sh -c 'stat -c %a \"$1\" >\"$STAGED_REPORT\"; chmod u+w \"$1\"; echo changed >\"$1\"' sh");
  const auto before = fs::last_write_time(image_);
  std::string error;
  ASSERT_TRUE(platform::InstallHeadlessScript("key x\n", error)) << error;
  // The editor ended well, but the line saying its change was dropped waits to be read.
  EXPECT_EQ(RunCommandLine("KALDUMER A:\\NOTE.TXT", platform::ReturnPause::kOnFailure), 0);
  platform::ShutdownBackend();
  EXPECT_EQ(ScreenRow(25), platform::kReturnPrompt);
  EXPECT_EQ(Report(), "400\n");
  EXPECT_EQ(ScreenRow(10), "NOTE.TXT: changes not kept (drive A: is write-protected)");
  EXPECT_EQ(Type("NOTE.TXT"), "original\r\n");
  EXPECT_EQ(fs::last_write_time(image_), before);
  platform::Video().cursor() = {12, 1};
  EXPECT_EQ(RunCommandLine("KALDUMER A:\\NEW.TXT"), -1);
  EXPECT_EQ(ScreenRow(12), "Write protect error writing drive A");
  EXPECT_TRUE(StagingFolderGone());
}

// A read-only file keeps its content too: its copy is read-only, and a change is dropped.
TEST_F(StagedCopies, AReadOnlyFileKeepsItsContent) {
  Put("FIXED.TXT", "fixed\r\n");
  ASSERT_EQ(testsupport::RunHostTool("mattrib", {"-i", image_, "+r", "::FIXED.TXT"}).status, 0);
  Mount();
  platform::SetProgram("KALDUMER",
                       "/bin/sh -c 'stat -c %a \"$1\" >\"$STAGED_REPORT\"; chmod u+w \"$1\"; echo changed >\"$1\"' sh");
  EXPECT_EQ(RunCommandLine("KALDUMER A:\\FIXED.TXT"), 0);
  EXPECT_EQ(Report(), "400\n");
  EXPECT_EQ(ScreenRow(10), "FIXED.TXT: changes not kept (read-only file)");
  EXPECT_EQ(Type("FIXED.TXT"), "fixed\r\n");
  EXPECT_TRUE(StagingFolderGone());
}

// Told to end while the program runs, the module ends the program and removes the folder
// before it goes.
TEST_F(StagedCopies, TheFolderIsRemovedWhenASignalEndsTheProgram) {
  Put("LETTER.TXT", "text\r\n");
  Mount();
  platform::SetProgram("KALDUMER", "/bin/sh -c 'echo \"$1\" >\"$STAGED_REPORT\"; kill -TERM $PPID; exec sleep 20' sh");
  EXPECT_EXIT(
      {
        alarm(15);
        platform::terminal::InstallSignalHandlers();
        RunCommandLine("KALDUMER A:\\LETTER.TXT");
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_NE(Report().find("/LETTER.TXT"), std::string::npos) << Report();  // it did run
  EXPECT_TRUE(StagingFolderGone());
  EXPECT_EQ(Type("LETTER.TXT"), "text\r\n");
}

}  // namespace
