#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/pc/DosTexts.h"
#include "DiskCopyProgram.h"
#include "ToolConsole.h"
#include "ToolOutput.h"
#include "platform/drives/DiskCapacity.h"
#include "platform/kernel/DirectoryDates.h"
#include "platform/kernel/Medium.h"
#include "support/ScratchDrives.h"
#include "support/TrashHome.h"

namespace {

namespace fs = std::filesystem;
namespace kernel = platform::kernel;
namespace drives = platform::drives;

// DOS packed dates and times.
constexpr std::uint16_t Date(int year, int month, int day) {
  // The year since 1980 sits above four bits of month and five of day. 14 March 1991 gives 11 *
  // 512 + 3 * 32 + 14 = 5742.
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
constexpr std::uint16_t Time(int hour, int minute, int second) {
  // Seconds are stored halved, so an odd second would be lost; the times used in these tests have
  // even ones. 9:26:52 gives 18432 + 832 + 26 = 19290.
  return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

// Equality compares every field, while the order looks at the name alone. That is enough for
// sorting, as a path occurs once in a tree.
struct Seen {
  std::string name;
  std::uint8_t attributes;
  std::uint16_t date, time;
  std::uint32_t size;
  bool operator==(const Seen&) const = default;
  bool operator<(const Seen& other) const { return name < other.name; }
};

// GoogleTest finds this function by its argument type and uses it to print records that differ.
// The attributes are turned into an int because a uint8_t would be printed as a character.
void PrintTo(const Seen& s, std::ostream* os) {
  *os << s.name << " attr " << int(s.attributes) << " date " << s.date << " time " << s.time << " size " << s.size;
}

class DiskCopyProgramTest : public testsupport::KernelDrives {
 protected:
  void SetUp() override {
    testsupport::KernelDrives::SetUp();
    scratch.MakeDir("a");
    scratch.MakeDir("b");
    scratch.Write("b/STALE.TXT", "stale");
    // C: is mapped without a size, which makes it a drive that is not a diskette drive.
    Map({{0, scratch / "a", false, "720K"}, {1, scratch / "b", false, "1.44M"}, {2, scratch / "c", false, {}}});
  }
  void Put(const std::string& path, const std::string& content, std::uint8_t attributes, std::uint16_t date,
           std::uint16_t time) {
    // The order matters: the date is set after the last write, which would otherwise stamp the
    // file with the current time, and the attributes come when the file is complete and closed, as
    // one of them may be read-only.
    int handle = 0;
    ASSERT_EQ(kernel::Create(path, 0, handle), 0) << path;
    std::size_t written = 0;
    kernel::Write(handle, content.data(), content.size(), written);
    kernel::SetFileDateTime(handle, date, time);
    kernel::Close(handle);
    ASSERT_EQ(kernel::SetAttributes(path, attributes), 0) << path;
  }
  void Dir(const std::string& path, std::uint8_t attributes, std::uint16_t date, std::uint16_t time) {
    ASSERT_EQ(kernel::MakeDirectory(path), 0);
    if (attributes) {
      ASSERT_EQ(kernel::SetAttributes(path, attributes), 0);
    }
    ASSERT_EQ(kernel::SetDirectoryDateTime(path, date, time), 0);
  }
  // A source diskette: files with attributes and dates in the root and two levels down.
  void MakeSource() {
    // The set covers the cases a plain copy could lose: a read-only file (0x21), an empty file
    // without attributes, a hidden directory (0x02) and a hidden file inside it (0x22).
    Put("A:\\README.TXT", "read me", 0x20, Date(1991, 3, 14), Time(9, 26, 52));
    Put("A:\\LOCKED.DAT", std::string(3000, 'L'), 0x21, Date(1990, 1, 2), Time(23, 59, 58));
    Put("A:\\PLAIN.BIN", "", 0x00, Date(1989, 12, 31), Time(0, 0, 0));
    Dir("A:\\DOCS", 0, Date(1992, 7, 1), Time(12, 0, 0));
    Dir("A:\\DOCS\\OLD", 0x02, Date(1993, 8, 2), Time(13, 30, 10));
    Put("A:\\DOCS\\OLD\\LETTER.DOC", "dear", 0x22, Date(1993, 8, 3), Time(8, 15, 30));
  }
  // Every entry below a directory, depth first, as the kernel shows it.
  std::vector<Seen> Tree(const std::string& dir) {
    std::vector<Seen> seen;
    kernel::FindData f;
    std::vector<std::string> subdirs;
    // The mask 0x16 adds hidden and system entries and directories to the ordinary files.
    // Subdirectories are only noted here and walked after this search has ended, each with its own
    // FindData, so nested searches do not mix.
    for (int e = kernel::FindFirst(dir + "\\*.*", 0x16, f); e == 0; e = kernel::FindNext(f)) {
      if (f.name == "." || f.name == "..") continue;
      seen.push_back({f.name, f.attributes, f.date, f.time, f.size});
      if (f.attributes & 0x10) subdirs.push_back(f.name);
    }
    for (const std::string& sub : subdirs)
      for (Seen s : Tree(dir + "\\" + sub)) {
        // Each level puts its directory name in front: LETTER.DOC becomes OLD\LETTER.DOC, then
        // DOCS\OLD\LETTER.DOC. The drive letter is left out, so lists of A: and B: can be equal.
        s.name = sub + "\\" + s.name;
        seen.push_back(s);
      }
    std::sort(seen.begin(), seen.end());
    return seen;
  }
  // Every run gets a new console and replaces the kept output, so Says looks only at the latest
  // run.
  int Copy(const std::vector<std::string>& words, const std::string& keys) {
    tools::ScriptedConsole console(keys);
    const int status = tools::RunDiskCopy(words, console);
    output = console.output();
    return status;
  }
  bool Says(const std::string& text) const { return output.find(text) != std::string::npos; }

  // Built from the scratch directory, a base class member that exists by then, so that what the
  // tool throws away lands below the test's own directory.
  testsupport::TrashHome trash{scratch};
  std::string output;
};

TEST_F(DiskCopyProgramTest, TheTargetBecomesTheSourceWithDatesAttributesAndCapacity) {
  MakeSource();
  // The expected list is read back from A: once everything is made, so it holds the dates the
  // directories show after entries were added to them. The six entries are four files and two
  // directories.
  const std::vector<Seen> source = Tree("A:");
  ASSERT_EQ(source.size(), 6u);
  // The space answers the one key prompt, which covers both diskettes when two drives are used; N
  // and Enter decline another copy.
  ASSERT_EQ(Copy({"A:", "B:"}, " N\n"), 0);
  EXPECT_TRUE(Says("Insert SOURCE diskette in drive A:\n\nInsert TARGET diskette in drive B:\n\n"
                   "Press any key to continue . . .\n"))
      << output;
  // The geometry is that of the source: 80 tracks * 9 sectors * 2 sides * 512 bytes = 737,280
  // bytes, or 720K.
  EXPECT_TRUE(Says("Copying 80 tracks\n9 sectors per track, 2 side(s)\n")) << output;
  EXPECT_TRUE(output.ends_with("Copy another diskette (Y/N)?N\n")) << output;
  EXPECT_EQ(Tree("B:"), source);
  EXPECT_EQ(ReadFile("B:\\DOCS\\OLD\\LETTER.DOC"), "dear");
  EXPECT_EQ(ReadFile("B:\\LOCKED.DAT"), std::string(3000, 'L'));
  // The copy is a 720K diskette in the 1.44M drive, and the stale file went to the trash.
  EXPECT_EQ(kernel::MediumFormat(1), drives::FindDiskFormat("720K"));
  EXPECT_TRUE(Says("The old contents of B: (1 entry) are in the trash:\n  " + trash.Dir() + "/files\n")) << output;
  EXPECT_EQ(scratch.Read("data/Trash/files/STALE.TXT"), "stale");
  // The source is as it was.
  EXPECT_EQ(Tree("A:"), source);
}

TEST_F(DiskCopyProgramTest, AHostProgramOnTheSourceRunsOnTheCopy) {
  namespace fs = std::filesystem;
  Put("A:\\HELLO.COM", "program", 0x20, Date(1991, 3, 14), Time(9, 26, 52));
  Put("A:\\NOTE.TXT", "note", 0x20, Date(1991, 3, 14), Time(9, 26, 52));
  // This is mode 0750 for the program; the note gets 0600, so the copy must carry over the execute
  // bits of one and add none to the other.
  const fs::perms program = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
  fs::permissions(scratch / "a/HELLO.COM", program);
  fs::permissions(scratch / "a/NOTE.TXT", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(Copy({"A:", "B:"}, " N\n"), 0) << output;
  const fs::perms kAll = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all;
  // Group write is masked out, so the check holds whether or not the copy has that bit.
  EXPECT_EQ(fs::status(scratch / "b/HELLO.COM").permissions() & kAll & ~fs::perms::group_write, program);
  EXPECT_EQ(fs::status(scratch / "b/NOTE.TXT").permissions() & kAll, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DiskCopyProgramTest, OneDriveAsksForTheSourceThenTheTarget) {
  MakeSource();
  const std::vector<Seen> source = Tree("A:");
  tools::ScriptedConsole console(std::string(" ") + " " + "n\n");
  // Between the two prompts the user swaps diskettes: the source's directory is taken away
  // and an empty diskette put in its place.
  struct SwapConsole : tools::ToolConsole {
    tools::ScriptedConsole& inner;
    std::function<void()> swap;
    int keys = 0;
    SwapConsole(tools::ScriptedConsole& c, std::function<void()> s) : inner(c), swap(std::move(s)) {}
    void Write(std::string_view t) override { inner.Write(t); }
    std::string ReadLine() override { return inner.ReadLine(); }
    char ReadKey() override {
      // The swap happens when the second key is asked for, after the target prompt is out and
      // before the key arrives. From then on A: is an empty directory, so the tool must already
      // have read the whole source.
      if (++keys == 2) swap();
      return inner.ReadKey();
    }
    bool InputEnded() const override { return inner.InputEnded(); }
  } swapping(console, [&] {
    fs::rename(scratch / "a", scratch / "source-put-away");
    fs::create_directory(scratch / "a");
  });
  ASSERT_EQ(tools::RunDiskCopy({"A:", "A:"}, swapping), 0);
  const std::string& out = console.output();
  const std::size_t sourcePrompt = out.find("Insert SOURCE diskette in drive A:\n\nPress any key to continue . . .");
  const std::size_t targetPrompt = out.find("Insert TARGET diskette in drive A:\n\nPress any key to continue . . .");
  ASSERT_NE(sourcePrompt, std::string::npos) << out;
  ASSERT_NE(targetPrompt, std::string::npos) << out;
  EXPECT_LT(sourcePrompt, targetPrompt);
  EXPECT_EQ(out.find("Insert TARGET diskette in drive A:\n\nInsert"), std::string::npos);
  EXPECT_EQ(swapping.keys, 2);
  // A: now means the directory that was put in by the swap, while the original lies in
  // source-put-away. The tree must match the list taken before the copy.
  drives::ConfigureDrives({{0, scratch / "a", false, "720K"}});
  EXPECT_EQ(Tree("A:"), source);
}

TEST_F(DiskCopyProgramTest, ASourceThatDoesNotFitTheTargetDriveIsRefused) {
  Map({{0, scratch / "a", false, "1.44M"}, {1, scratch / "b", false, "360K"}});
  Put("A:\\BIG.DAT", std::string(400000, 'x'), 0x20, Date(1995, 5, 5), Time(5, 5, 4));
  EXPECT_EQ(Copy({"A:", "B:"}, " N\n"), 3);
  // Space is counted in whole allocation units: 400,000 bytes round up to 391 units of 1,024,
  // which is 400,384. The target offers 354 such units, or 362,496 bytes.
  EXPECT_TRUE(Says("The files of the SOURCE diskette (400,384 bytes on a 360K diskette)\ndo not fit a diskette in "
                   "drive B: (362,496 bytes)\n\nCopy process ended\n"))
      << output;
  EXPECT_TRUE(tooltest::FitsTheScreen(output)) << output;
  EXPECT_EQ(scratch.Read("b/STALE.TXT"), "stale");
  EXPECT_FALSE(fs::exists(trash.Dir()));
}

// A root of more entries than the target's root directory holds is refused for that reason,
// though the bytes would fit.
TEST_F(DiskCopyProgramTest, ARootOfTooManyEntriesIsRefusedNamingTheLimit) {
  Map({{0, scratch / "a", false, "1.44M"}, {1, scratch / "b", false, "360K"}});
  // 300 files of one byte take at most 300 units of 1,024, or 307,200 bytes, which is below the
  // 362,496 of a 360K diskette. Only the limit of 112 root entries can cause the refusal.
  for (int i = 0; i < 300; ++i) scratch.Write("a/F" + std::to_string(i) + ".TXT", "x");
  EXPECT_EQ(Copy({"A:", "B:"}, " N\n"), 3);
  EXPECT_TRUE(Says("The root directory of the SOURCE diskette holds 300 entries:\nthe root directory of a 360K "
                   "diskette in drive B: holds 112 at most\n\nCopy process ended\n"))
      << output;
  EXPECT_TRUE(tooltest::FitsTheScreen(output)) << output;
  EXPECT_EQ(scratch.Read("b/STALE.TXT"), "stale");
  EXPECT_FALSE(fs::exists(trash.Dir()));
}

TEST_F(DiskCopyProgramTest, ASmallerDriveGetsTheFilesOnADisketteOfItsOwnCapacity) {
  Map({{0, scratch / "a", false, "1.44M"}, {1, scratch / "b", false, "360K"}});
  Put("A:\\SMALL.TXT", "small", 0x20, Date(1995, 5, 5), Time(5, 5, 4));
  // Both drives are given in lower case and in a single word, which must be split into source and
  // target.
  ASSERT_EQ(Copy({"a:b:"}, " N\n"), 0);
  EXPECT_TRUE(Says("The copy is a 360K diskette: drive B: takes no 1.44M diskettes.\n")) << output;
  EXPECT_EQ(ReadFile("B:\\SMALL.TXT"), "small");
  EXPECT_EQ(kernel::MediumFormat(1), drives::FindDiskFormat("360K"));
}

TEST_F(DiskCopyProgramTest, RefusesDrivesThatAreNotDiskettesAndASourceThatIsNotThere) {
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {{"A:", "C:"}, 4, "Drive C: is not a diskette drive (its mapping has no size=).\nDISKCOPY copies diskettes only.\n"},
      {{"E:", "A:"}, 4, std::string(platform::kInvalidDriveText) + " - E:\n"},
      {{}, 4, "Drive C: is not a diskette drive (its mapping has no size=).\nDISKCOPY copies diskettes only.\n"},
      {{"A:", "B:", "A:"}, 4, "Invalid parameter - A:\n"},
      {{"A:", "/V"}, 4, "Invalid parameter - /V\n"},
  };
  Map({{0, scratch / "a", false, "360K"}, {1, scratch / "b", false, "1.44M"}, {2, scratch / "c", false, {}}});
  for (const Case& c : cases) {
    EXPECT_EQ(Copy(c.words, " N\n"), c.status);
    EXPECT_EQ(output, c.says);
    EXPECT_TRUE(tooltest::FitsTheScreen(output)) << output;
  }
  Map({{0, scratch / "none", false, "360K"}, {1, scratch / "b", false, "1.44M"}});
  EXPECT_EQ(Copy({"A:", "B:"}, " N\n"), 3);
  EXPECT_TRUE(Says("Drive A: is not ready: there is no SOURCE diskette in it\n\nCopy process ended\n")) << output;
  EXPECT_EQ(scratch.Read("b/STALE.TXT"), "stale");
  Map({{0, scratch / "a", false, "360K"}, {1, scratch / "b", true, "1.44M"}});
  EXPECT_EQ(Copy({"A:", "B:"}, " N\n"), 3);
  EXPECT_TRUE(Says("Write protect error: the TARGET diskette in drive B: is write-protected\n")) << output;
  EXPECT_EQ(scratch.Read("b/STALE.TXT"), "stale");
}

TEST_F(DiskCopyProgramTest, ATargetWhoseDirectoryHoldsAnotherDriveIsRefused) {
  scratch.Write("b/c/COMMAND.COM", "shell");
  scratch.Write("a/ONE.TXT", "one");
  // C: lies inside the directory of B:, so moving the old contents of B: to the trash would take a
  // mapped drive along.
  Map({{0, scratch / "a", false, "1.44M"}, {1, scratch / "b", false, "1.44M"}, {2, scratch / "b/c", false, {}}});
  EXPECT_EQ(Copy({"A:", "B:"}, " N\n"), 4);
  EXPECT_EQ(output, "Drive B: holds drive C: in its directory: DISKCOPY would move\n"
                    "that drive to the trash with the rest. Nothing was changed.\n");
  EXPECT_TRUE(tooltest::FitsTheScreen(output)) << output;
  EXPECT_EQ(scratch.Read("b/c/COMMAND.COM"), "shell");
  EXPECT_EQ(scratch.Read("b/STALE.TXT"), "stale");
  // A source that holds another drive is only read.
  Map({{0, scratch / "b", false, "1.44M"}, {1, scratch / "a", false, "1.44M"}, {2, scratch / "b/c", false, {}}});
  EXPECT_EQ(Copy({"A:", "B:"}, " N\n"), 0) << output;
  // Below the source, the nested drive's directory is copied like any other and gets its DOS name
  // in upper case, C.
  EXPECT_EQ(scratch.Read("a/C/COMMAND.COM"), "shell");
  EXPECT_EQ(scratch.Read("b/c/COMMAND.COM"), "shell");
}

TEST_F(DiskCopyProgramTest, ALinkBackToAnAncestorIsCopiedAsAnEmptyDirectory) {
  MakeSource();
  // The link leads from DOCS\UP to the root of A:. Following it would go through DOCS\UP\DOCS\UP
  // without end, so the copy gets the directory but nothing in it.
  fs::create_directory_symlink("..", scratch / "a/DOCS/UP");
  ASSERT_EQ(Copy({"A:", "B:"}, " N\n"), 0);
  EXPECT_TRUE(fs::is_directory(scratch / "b/DOCS/UP"));
  EXPECT_TRUE(fs::is_empty(scratch / "b/DOCS/UP"));
  EXPECT_EQ(ReadFile("B:\\DOCS\\OLD\\LETTER.DOC"), "dear");
}

}  // namespace
