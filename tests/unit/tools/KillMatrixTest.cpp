// Stopped at any moment: kill -9, SIGTERM and SIGHUP at several points of a copy (new and
// replacing), a Fix, a FORMAT and a DISKCOPY, on directory drives and images. Every file is
// then as before or complete, the next listing leaves no temporary, and every image passes
// fsck.fat -n (after kill -9 within a write, but for clusters no entry reaches yet and a
// second FAT copy one write behind the first).

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DiskCopyProgram.h"
#include "FormatProgram.h"
#include "ToolConsole.h"
#include "files/CopyMarkedFiles.h"
#include "files/CopyOneFile.h"
#include "files/FILECRPT.h"
#include "files/FileList.h"
#include "platform/drives/DiskCapacity.h"
#include "platform/drives/image/ImageMedium.h"
#include "platform/pc/KeyboardBuffer.h"
#include "platform/terminal/TerminalSignals.h"
#include "support/ScrambleRule.h"
#include "support/HostTools.h"
#include "support/ScratchDrives.h"
#include "support/TrashHome.h"

namespace {

using testsupport::Bytes;
using testsupport::ScrambledByTheRule;

namespace fs = std::filesystem;
namespace drives = platform::drives;
namespace kernel = platform::kernel;
using Clock = std::chrono::steady_clock;

constexpr int kSignals[] = {SIGKILL, SIGTERM, SIGHUP};
// Of the time the whole work takes, child start and end included: the work itself lies
// mostly within the first quarter of it.
constexpr double kPoints[] = {0.05, 0.12, 0.25};
constexpr auto kLongestWait = std::chrono::seconds(20);

struct Scenario {
  std::string name;
  std::function<void()> prepare;       // the files as they are before the work
  std::function<void()> work;          // run in a child, which the test stops
  std::function<void(bool)> check;     // after the child ended: true when it was not stopped
};

// C: and E: directories, A: and B: images, F: and H: 1.44M diskette directories, G: a 720K
// image.
class KillMatrix : public testsupport::KernelDrives {
 protected:
  void SetUp() override {
    KernelDrives::SetUp();
    for (const char* dir : {"c", "e", "f", "h"}) scratch.MakeDir(dir);
    Remount();
  }
  // The drives mapped afresh: what a child wrote on an image is read from the image again.
  void Remount() {
    Map({{2, scratch / "c", false, {}},
         {4, scratch / "e", false, {}},
         {0, scratch / "a.img", false, {}},
         {1, scratch / "b.img", false, {}},
         {5, scratch / "f", false, "1.44M"},
         {7, scratch / "h", false, "1.44M"},
         {6, scratch / "g.img", false, {}}});
  }

  void FreshImage(const std::string& name, const char* format) {
    fs::remove(scratch / name);
    platform::drives::TrashReport report;
    ASSERT_EQ(drives::FormatImage(scratch / name, false, *drives::FindDiskFormat(format), report), 0);
  }
  void EmptyTrash() { fs::remove_all(trash_.Dir()); }

  // Where the host makes files without a name, a new image is one until it is whole: what
  // is left beside the images (only by a stop in the moment between naming it and renaming
  // it into place) is a whole image.
  void ExpectNothingHalfBesideTheImages() {
    const int probe = open(scratch.path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (probe < 0) return;
    close(probe);
    for (const auto& entry : fs::directory_iterator(scratch.path()))
      if (entry.path().filename().string().find("dosutil-new") != std::string::npos) {
        EXPECT_TRUE(testsupport::FsckClean(entry.path().string()));
      }
  }

  // Where the host makes files without a name: folder holds no name but those allowed.
  void ExpectOnlyOnTheHost(const std::string& folder, const std::vector<std::string>& allowed) {
    const int probe = open((scratch / folder).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (probe < 0) return;
    close(probe);
    for (const auto& entry : fs::directory_iterator(scratch / folder)) {
      const std::string name = entry.path().filename().string();
      EXPECT_NE(std::find(allowed.begin(), allowed.end(), name), allowed.end()) << folder << "/" << name << " left";
    }
  }

  // A whole file through the kernel; "<none>" when it is not there.
  std::string ReadWhole(const std::string& path) {
    int handle = 0;
    if (kernel::Open(path, kernel::kOpenRead, handle) != 0) return "<none>";
    std::string content, piece(1 << 16, '\0');
    for (std::size_t got = 1; got > 0;) {
      if (kernel::Read(handle, piece.data(), piece.size(), got) != 0) break;
      content.append(piece, 0, got);
    }
    kernel::Close(handle);
    return content;
  }

  // The next listing of a directory, as the file list reads it; then no temporary is left.
  void ExpectNoTemporaryAfterListing(const std::string& directory) {
    files::FileList list;
    int status = 0;
    files::ReadDirectory(directory + "*.*", std::string(1, '\x16'), list, status);
    for (const std::string& name : Find(directory + "*.*", 0x17))
      EXPECT_FALSE(name.rfind("~DU", 0) == 0) << directory << name << " left after the listing";
    for (int i = 1; i <= list.FileCount; ++i)
      EXPECT_FALSE(list.FileNames[static_cast<std::size_t>(i)].rfind("~DU", 0) == 0) << "listed";
  }

  void ExpectNoTemporaryLeft() {
    for (const char* drive : {"C:\\", "E:\\", "A:\\", "B:\\", "F:\\", "H:\\", "G:\\"})
      for (const std::string& name : Find(std::string(drive) + "*.*", 0x17))
        EXPECT_NE(name.rfind("~DU", 0), 0u) << drive << name << " left by a caught signal";
  }

  // fsck.fat -n finds the image clean. After kill -9 in the middle of a write it may find
  // clusters the FAT holds that no entry reaches yet (what CHKDSK calls lost allocation
  // units: free space, no file's data), and the second FAT copy one write behind the first
  // (killed between the two copies' writes; fsck keeps the first); nothing else.
  void ExpectSound(const std::string& image) {
    const testsupport::RunResult result = testsupport::RunHostTool("fsck.fat", {"-n", image});
    if (result.status == 0) return;
    std::istringstream lines(result.out + result.err);
    bool onlyLost = signal_ == SIGKILL && result.status == 1;
    for (std::string line; std::getline(lines, line);) {
      const bool expected = line.empty() || line.rfind("fsck.fat ", 0) == 0 || line.rfind("Reclaimed ", 0) == 0 ||
                            line == "Leaving filesystem unchanged." || line.rfind(image + ": ", 0) == 0 ||
                            line == "FATs differ but appear to be intact." || line == "  Using first FAT.";
      onlyLost = onlyLost && expected;
    }
    EXPECT_TRUE(onlyLost) << "fsck.fat -n " << image << " (status " << result.status << "):\n" << result.out << result.err;
  }

  // Runs the work in a child; stops it after delay with sig (0: lets it finish). Whether
  // it finished.
  bool RunChild(const Scenario& scenario, int sig, Clock::duration delay) {
    const pid_t child = fork();
    if (child < 0) ADD_FAILURE() << "no fork";
    if (child == 0) {
      // As the program runs on a terminal: its handlers give the terminal back and end it.
      platform::terminal::InstallSignalHandlers();
      scenario.work();
      _exit(0);
    }
    if (sig != 0) {
      std::this_thread::sleep_for(delay);
      kill(child, sig);
    }
    const auto deadline = Clock::now() + kLongestWait;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << scenario.name << ": the work did not end within 20 s of its signal";
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0) << scenario.name;
      return true;
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << scenario.name << " ended otherwise: " << status;
    return false;
  }

  void RunMatrix(const Scenario& scenario) {
    SCOPED_TRACE(scenario.name);
    scenario.prepare();
    const auto start = Clock::now();
    ASSERT_TRUE(RunChild(scenario, 0, {}));
    const auto whole = Clock::now() - start;
    signal_ = 0;
    Remount();
    scenario.check(true);
    for (const int sig : kSignals) {
      signal_ = sig;
      for (const double point : kPoints) {
        SCOPED_TRACE("signal " + std::to_string(sig) + " at " + std::to_string(point));
        scenario.prepare();
        const bool finished = RunChild(
            scenario, sig, std::chrono::duration_cast<Clock::duration>(whole * point));
        Remount();
        // A signal that can be caught waits for the file in hand: no temporary is left even
        // before the next listing.
        if (sig != SIGKILL) ExpectNoTemporaryLeft();
        scenario.check(finished);
        if (HasFailure()) return;
      }
    }
  }

  testsupport::TrashHome trash_{scratch};
  int signal_ = 0;  // the signal the last run was stopped with
};

TEST_F(KillMatrix, ACopyLeavesTheDestinationAsBeforeOrComplete) {
  const std::string big = Bytes(8u << 20, 1), mid = Bytes(1u << 20, 2), old = Bytes(200000, 3);
  scratch.Write("c/BIG.DAT", big);
  scratch.Write("c/MID.DAT", mid);
  const auto copy = [](const std::string& from, const std::string& to, bool exists, std::int64_t size) {
    return [=] {
      std::string buffer(15360, '\0');
      files::CopyOneFile(from, to, buffer, exists, size, std::int64_t{1} << 40);
    };
  };
  for (const bool replacing : {false, true}) {
    const std::string kind = replacing ? " replacing" : " new";
    RunMatrix({"copy onto a directory" + kind,
               [&] {
                 fs::remove_all(scratch / "e");
                 fs::create_directory(scratch / "e");
                 scratch.Write("e/BESIDE.TXT", "beside");
                 if (replacing) scratch.Write("e/BIG.DAT", old);
               },
               copy("C:\\BIG.DAT", "E:\\BIG.DAT", replacing, static_cast<std::int64_t>(big.size())),
               [&](bool finished) {
                 const bool there = fs::exists(scratch / "e/BIG.DAT");
                 const std::string now = there ? scratch.Read("e/BIG.DAT") : "<none>";
                 if (finished) { EXPECT_TRUE(now == big); }
                 EXPECT_TRUE(now == big || now == (replacing ? old : "<none>")) << now.size() << " bytes";
                 EXPECT_EQ(scratch.Read("e/BESIDE.TXT"), "beside");
                 EXPECT_TRUE(scratch.Read("c/BIG.DAT") == big);
                 // A new copy has no name until it is whole: not even kill -9 leaves a
                 // temporary for the next listing to remove.
                 if (!replacing) ExpectOnlyOnTheHost("e", {"BESIDE.TXT", "BIG.DAT"});
                 ExpectNoTemporaryAfterListing("E:\\");
               }});
    RunMatrix({"copy onto an image" + kind,
               [&] {
                 FreshImage("a.img", "1.44M");
                 ASSERT_EQ(WriteFile("A:\\BESIDE.TXT", "beside"), 0);
                 if (replacing) { ASSERT_EQ(WriteFile("A:\\MID.DAT", old), 0); }
               },
               copy("C:\\MID.DAT", "A:\\MID.DAT", replacing, static_cast<std::int64_t>(mid.size())),
               [&](bool finished) {
                 ExpectNoTemporaryAfterListing("A:\\");  // what it finishes counts
                 const std::string now = ReadWhole("A:\\MID.DAT");
                 if (finished) { EXPECT_TRUE(now == mid); }
                 EXPECT_TRUE(now == mid || now == (replacing ? old : "<none>")) << now.size() << " bytes";
                 EXPECT_EQ(ReadFile("A:\\BESIDE.TXT"), "beside");
                 ExpectSound(scratch / "a.img");
               }});
  }
}

// The run over many marked files keeps its drives open and holds a request to end from one
// file to the next: stopped anywhere, each file is there whole or not at all.
TEST_F(KillMatrix, ACopyRunLeavesEachFileAsBeforeOrComplete) {
  std::vector<std::string> names(501), marks(501);
  std::map<std::string, std::string> files;
  constexpr int kFiles = 24;
  for (int i = 1; i <= kFiles; ++i) {
    names[static_cast<std::size_t>(i)] = "R" + std::to_string(i) + ".DAT";
    marks[static_cast<std::size_t>(i)] = "*";
    files[names[static_cast<std::size_t>(i)]] = Bytes(300000 + 1009 * static_cast<std::size_t>(i), 40 + i);
  }
  for (const auto& [name, content] : files) scratch.Write("c/RUN/" + name, content);
  RunMatrix({"copy run onto a directory",
             [&] {
               fs::remove_all(scratch / "e");
               fs::create_directory(scratch / "e");
             },
             [&] {
               platform::keyboard::Clear();
               platform::keyboard::Push({'c', 0});  // the options box: Copy
               std::string listDir = "C:\\RUN", target = "E:\\";
               files::CopyToTarget(marks, names, kFiles, listDir, target, 0, kFiles);
             },
             [&](bool finished) {
               int copied = 0;
               for (const auto& [name, content] : files) {
                 if (!fs::exists(scratch / ("e/" + name))) continue;
                 ++copied;
                 EXPECT_TRUE(scratch.Read("e/" + name) == content) << name << " not whole";
               }
               if (finished) { EXPECT_EQ(copied, kFiles); }
               ExpectNoTemporaryAfterListing("E:\\");
             }});
}

TEST_F(KillMatrix, FixLeavesTheFileAsBeforeOrScrambledAndAStoppedInPlaceRunIsFinished) {
  const std::string password = "Se cret";
  const std::string data = Bytes(2u << 20, 4), onImage = Bytes(300000, 5), inPlace = Bytes(400000, 6);
  const std::string dataScrambled = ScrambledByTheRule(data, password);
  const std::string onImageScrambled = ScrambledByTheRule(onImage, password);
  const std::string inPlaceScrambled = ScrambledByTheRule(inPlace, password);
  RunMatrix({"Fix on a directory",
             [&] { scratch.Write("c/DATA.BIN", data); },
             [&] { filecrpt::ScrambleFile("C:\\DATA.BIN", password); },
             [&](bool finished) {
               const std::string now = scratch.Read("c/DATA.BIN");
               if (finished) { EXPECT_TRUE(now == dataScrambled); }
               EXPECT_TRUE(now == data || now == dataScrambled) << "a file partly scrambled";
               ExpectNoTemporaryAfterListing("C:\\");
             }});
  RunMatrix({"Fix on an image",
             [&] {
               FreshImage("a.img", "1.44M");
               ASSERT_EQ(WriteFile("A:\\ONE.BIN", onImage), 0);
             },
             [&] { filecrpt::ScrambleFile("A:\\ONE.BIN", password); },
             [&](bool finished) {
               ExpectNoTemporaryAfterListing("A:\\");  // what it finishes counts
               const std::string now = ReadWhole("A:\\ONE.BIN");
               if (finished) { EXPECT_TRUE(now == onImageScrambled); }
               EXPECT_TRUE(now == onImage || now == onImageScrambled) << "a file partly scrambled";
               ExpectSound(scratch / "a.img");
             }});
  // A 720K diskette holds this file once, not twice: in place, finished by the next Fix.
  RunMatrix({"Fix in place on a full image",
             [&] {
               FreshImage("b.img", "720K");
               ASSERT_EQ(WriteFile("B:\\TWO.BIN", inPlace), 0);
             },
             [&] { filecrpt::ScrambleFile("B:\\TWO.BIN", password); },
             [&](bool finished) {
               const auto content = [&] { return ReadWhole("B:\\TWO.BIN"); };
               if (finished) { EXPECT_TRUE(content() == inPlaceScrambled); }
               if (!finished && content() != inPlaceScrambled) filecrpt::ScrambleFile("B:\\TWO.BIN", password);
               EXPECT_TRUE(content() == inPlaceScrambled) << "not finished by the next Fix";
               std::int64_t offset = 0, length = 0;
               EXPECT_FALSE(filecrpt::InterruptedInPlace("B:\\TWO.BIN", offset, length));
               ExpectNoTemporaryAfterListing("B:\\");
               ExpectSound(scratch / "b.img");
               ExpectNothingHalfBesideTheImages();
             }});
}

TEST_F(KillMatrix, FormatAndDiskCopyLeaveEveryFileWholeWhereverItIs) {
  std::map<std::string, std::string> files;
  for (int i = 0; i < 40; ++i) files["F" + std::to_string(i) + ".DAT"] = Bytes(20000 + 97 * i, 10 + i);
  const auto run = [](int (*program)(const std::vector<std::string>&, tools::ToolConsole&),
                      std::vector<std::string> words, std::string keys) {
    return [=] {
      tools::ScriptedConsole console(keys);
      program(words, console);
    };
  };
  // Each file is in the folder or in the trash, whole.
  const auto eachWhole = [&](const std::string& folder) {
    for (const auto& [name, content] : files) {
      const bool here = fs::exists(scratch / (folder + "/" + name)), trashed = fs::exists(trash_.Files(name));
      EXPECT_NE(here, trashed) << name;
      EXPECT_TRUE((here ? scratch.Read(folder + "/" + name) : trashed ? scratch.Read("data/Trash/files/" + name) : "") == content)
          << name;
    }
  };
  RunMatrix({"FORMAT of a folder",
             [&] {
               EmptyTrash();
               for (const auto& [name, content] : files) scratch.Write("f/" + name, content);
             },
             run(tools::RunFormat, {"F:"}, "\nN"),
             [&](bool) {
               eachWhole("f");
               ExpectNoTemporaryAfterListing("F:\\");
             }});
  std::string oldImage;
  RunMatrix({"FORMAT of an image",
             [&] {
               EmptyTrash();
               FreshImage("g.img", "720K");
               ASSERT_EQ(WriteFile("G:\\OLD.TXT", "old"), 0);
               oldImage = scratch.Read("g.img");
             },
             run(tools::RunFormat, {"G:"}, "\nN"),
             [&](bool) {
               const std::string now = scratch.Read("g.img");
               const bool trashed = fs::exists(trash_.Files("g.img"));
               // The old image is at its place or in the trash (or, for a moment, both), whole.
               EXPECT_TRUE(now == oldImage || trashed);
               if (trashed) { EXPECT_TRUE(scratch.Read("data/Trash/files/g.img") == oldImage); }
               ExpectSound(scratch / "g.img");
               if (now != oldImage) { EXPECT_EQ(Find("G:\\*.*"), std::vector<std::string>{}); }
               ExpectNothingHalfBesideTheImages();
             }});
  RunMatrix({"DISKCOPY of a folder",
             [&] {
               EmptyTrash();
               for (const auto& [name, content] : files) scratch.Write("f/" + name, content);
               fs::remove_all(scratch / "h");
               fs::create_directory(scratch / "h");
               scratch.Write("h/STALE.TXT", "stale");
             },
             run(tools::RunDiskCopy, {"F:", "H:"}, " N"),
             [&](bool finished) {
               for (const auto& [name, content] : files) {
                 const bool there = fs::exists(scratch / ("h/" + name));
                 if (finished) { EXPECT_TRUE(there) << name; }
                 if (there) { EXPECT_TRUE(scratch.Read("h/" + name) == content) << name; }
               }
               const bool staleHere = fs::exists(scratch / "h/STALE.TXT"), staleTrashed = fs::exists(trash_.Files("STALE.TXT"));
               EXPECT_NE(staleHere, staleTrashed);
               ExpectNoTemporaryAfterListing("H:\\");
             }});
  RunMatrix({"DISKCOPY of an image",
             [&] {
               EmptyTrash();
               FreshImage("a.img", "1.44M");
               for (int i = 0; i < 10; ++i) ASSERT_EQ(WriteFile("A:\\F" + std::to_string(i) + ".DAT", files["F" + std::to_string(i) + ".DAT"]), 0);
               FreshImage("b.img", "1.44M");
               ASSERT_EQ(WriteFile("B:\\OLD.TXT", "old"), 0);
               oldImage = scratch.Read("b.img");
             },
             run(tools::RunDiskCopy, {"A:", "B:"}, " N"),
             [&](bool finished) {
               const std::string now = scratch.Read("b.img");
               if (finished) { EXPECT_TRUE(now == scratch.Read("a.img")); }
               EXPECT_TRUE(now == oldImage || now == scratch.Read("a.img")) << "a target image half written";
               ExpectSound(scratch / "b.img");
               ExpectNothingHalfBesideTheImages();
             }});
}

}  // namespace
