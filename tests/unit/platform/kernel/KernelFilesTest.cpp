// Files and directories through the kernel calls, over a scratch drive.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <utility>
#include <vector>

#include "support/ScratchDrives.h"
#include "platform/pc/Idle.h"

namespace drivetest {
namespace {

using namespace platform::kernel;

using KernelFiles = testsupport::KernelDrives;

TEST_F(KernelFiles, CreateWriteSeekReadRoundTrip) {
  int handle = 0;
  ASSERT_EQ(Create("C:\\notes.txt", 0, handle), kOk);
  // DOS keeps handles 0 to 4 for the standard devices, so files start at 5.
  EXPECT_GE(handle, 5);
  std::size_t count = 0;
  ASSERT_EQ(Write(handle, "hello world", 11, count), kOk);
  EXPECT_EQ(count, 11u);
  std::int64_t position = 0;
  // The third argument is the origin: 0 counts from the start of the file and 2 from its end.
  ASSERT_EQ(Seek(handle, 6, 0, position), kOk);
  char buffer[16] = {};
  // From position 6 of 11 bytes, 5 are left, though 16 are asked for. The count, not a terminator,
  // gives the string its length.
  ASSERT_EQ(Read(handle, buffer, sizeof buffer, count), kOk);
  EXPECT_EQ(std::string(buffer, count), "world");  // a short read at the end is no error
  ASSERT_EQ(Seek(handle, 0, 2, position), kOk);
  EXPECT_EQ(position, 11);
  ASSERT_EQ(Seek(handle, 5, 0, position), kOk);
  ASSERT_EQ(Write(handle, "", 0, count), kOk);  // a write of nothing cuts the file there
  EXPECT_EQ(Close(handle), kOk);
  // The first close freed the handle, so a second one must be refused rather than reach some other
  // file.
  EXPECT_EQ(Close(handle), kInvalidHandle);
  EXPECT_EQ(scratch.Read("c/NOTES.TXT"), "hello");  // created as typed, in capitals
  EXPECT_EQ(Close(3), kInvalidHandle);
}

// A request to the kernel is work: a screen that polls once between two requests (a copy
// run's Esc check between files) is never slowed by the idle back-off.
TEST_F(KernelFiles, ARequestEndsTheIdleBackOff) {
  // The waits are asked for to drive the back-off up, and their values do not matter; what counts
  // is that the request after them brings the next wait to 0.
  for (int i = 0; i < 100; ++i) platform::idle::NextWaitMs();
  std::uint8_t attributes = 0;
  GetAttributes("C:\\", attributes);
  EXPECT_EQ(platform::idle::NextWaitMs(), 0);
}

TEST_F(KernelFiles, OpenModesAreKept) {
  scratch.Write("c/data.bin", "abc");
  int handle = 0;
  std::size_t count = 0;
  ASSERT_EQ(Open("c:\\DATA.BIN", kOpenRead, handle), kOk);
  EXPECT_EQ(Write(handle, "x", 1, count), kAccessDenied);
  Close(handle);
  // Without a drive or directory the name is taken from the current directory of C:, and it
  // matches the host's lower-case data.bin.
  ASSERT_EQ(Open("DATA.BIN", kOpenWrite, handle), kOk);
  char byte = 0;
  EXPECT_EQ(Read(handle, &byte, 1, count), kAccessDenied);
  Close(handle);
  EXPECT_EQ(Open("C:\\MISSING.BIN", kOpenRead, handle), kFileNotFound);
  // The error tells which part is missing: the last name gives file not found, a directory before
  // it gives path not found.
  EXPECT_EQ(Open("C:\\NODIR\\DATA.BIN", kOpenRead, handle), kPathNotFound);
  EXPECT_EQ(LastError(), kPathNotFound);
  // A name too long for 8.3 is not cut to fit, which could reach a different file; it is simply
  // not found.
  EXPECT_EQ(Open("C:\\a-name-far-too-long.bin", kOpenRead, handle), kFileNotFound);
  EXPECT_EQ(Open("Q:\\DATA.BIN", kOpenRead, handle), kInvalidDrive);
}

// The host goes by the directory's permissions when a file is deleted or replaced, and root passes
// over the mode bits altogether. The kernel calls must refuse by the file's own read-only
// attribute instead.
TEST_F(KernelFiles, ReadOnlyIsEnforcedEvenWhereTheHostWouldAllow) {
  scratch.Write("c/locked.txt", "keep");
  chmod((scratch / "c/locked.txt").c_str(), 0444);
  scratch.MakeDir("c/lockdir");
  chmod((scratch / "c/lockdir").c_str(), 0555);
  std::uint8_t attributes = 0;
  ASSERT_EQ(GetAttributes("C:\\LOCKED.TXT", attributes), kOk);
  EXPECT_EQ(attributes, kAttrReadOnly | kAttrArchive);
  int handle = 0;
  EXPECT_EQ(Open("C:\\LOCKED.TXT", kOpenReadWrite, handle), kAccessDenied);
  EXPECT_EQ(Open("C:\\LOCKED.TXT", kOpenWrite, handle), kAccessDenied);
  EXPECT_EQ(Create("C:\\LOCKED.TXT", 0, handle), kAccessDenied);
  EXPECT_EQ(Delete("C:\\LOCKED.TXT"), kAccessDenied);
  scratch.Write("c/other.txt", "other");
  // The host's rename would silently replace the target, so the content check below also shows
  // that nothing was overwritten.
  EXPECT_EQ(Rename("C:\\OTHER.TXT", "C:\\LOCKED.TXT"), kAccessDenied);
  EXPECT_EQ(RemoveDirectory("C:\\LOCKDIR"), kAccessDenied);
  EXPECT_EQ(scratch.Read("c/locked.txt"), "keep");
  // Clearing the bit gives the file back.
  ASSERT_EQ(SetAttributes("C:\\LOCKED.TXT", 0), kOk);
  EXPECT_EQ(Delete("C:\\LOCKED.TXT"), kOk);
  ASSERT_EQ(SetAttributes("C:\\OTHER.TXT", kAttrReadOnly), kOk);
  struct stat info;
  ASSERT_EQ(stat((scratch / "c/other.txt").c_str(), &info), 0);
  // The mask 0222 takes the write bits of owner, group and others together; read-only means that
  // none is left.
  EXPECT_EQ(info.st_mode & 0222, 0u);
}

TEST_F(KernelFiles, AttributesFromTheHostAndFromDosAttrib) {
  scratch.Write("c/.hidden", "");
  scratch.Write("c/plain.txt", "");
  scratch.Write("c/system.sys", "");
  scratch.MakeDir("c/sub");
  // Hidden is 0x02 and system 0x04, so their sum is 6; archive, 0x20, is left out on purpose to
  // show that the stored value replaces the default.
  const std::string value = "0x6";  // hidden and system, no archive
  // The host file system may not take user attributes. The result is kept so that the checks
  // without them still run before the test is skipped.
  const bool xattrs =
      setxattr((scratch / "c/system.sys").c_str(), "user.DOSATTRIB", value.c_str(), value.size() + 1, 0) == 0;
  std::uint8_t attributes = 0;
  ASSERT_EQ(GetAttributes("C:\\PLAIN.TXT", attributes), kOk);
  EXPECT_EQ(attributes, kAttrArchive);
  ASSERT_EQ(GetAttributes("C:\\SUB", attributes), kOk);
  EXPECT_EQ(attributes, kAttrDirectory);
  // The leading dot is dropped for the alias, which leaves HIDDEN, and it sets the hidden
  // attribute without any stored value.
  ASSERT_EQ(GetAttributes("C:\\HIDDEN~1", attributes), kOk);
  EXPECT_EQ(attributes, kAttrHidden | kAttrArchive);
  ASSERT_EQ(GetAttributes("C:\\", attributes), kOk);
  EXPECT_EQ(attributes, kAttrDirectory);
  if (!xattrs) GTEST_SKIP() << "no user extended attributes here";
  ASSERT_EQ(GetAttributes("C:\\SYSTEM.SYS", attributes), kOk);
  EXPECT_EQ(attributes, kAttrHidden | kAttrSystem);
  // A search with attribute 0 lists plain files; hidden, system and directory entries appear when
  // their bits are asked for.
  EXPECT_EQ(Find("C:\\*.*", 0), (std::vector<std::string>{"PLAIN.TXT"}));
  // SYSTEM.SYS is hidden and system at once, so asking for hidden alone does not bring it up.
  EXPECT_EQ(Find("C:\\*.*", kAttrHidden), (std::vector<std::string>{"HIDDEN~1", "PLAIN.TXT"}));
  EXPECT_EQ(Find("C:\\*.*", kAttrHidden | kAttrSystem | kAttrDirectory),
            (std::vector<std::string>{"HIDDEN~1", "PLAIN.TXT", "SUB", "SYSTEM.SYS"}));
  // Set through DOS, read back from the attribute.
  ASSERT_EQ(SetAttributes("C:\\PLAIN.TXT", kAttrHidden | kAttrArchive), kOk);
  ASSERT_EQ(GetAttributes("C:\\PLAIN.TXT", attributes), kOk);
  EXPECT_EQ(attributes, kAttrHidden | kAttrArchive);
  // Taking hidden off again must also update the stored attribute, or the old value would be read
  // back.
  ASSERT_EQ(SetAttributes("C:\\PLAIN.TXT", kAttrArchive), kOk);
  ASSERT_EQ(GetAttributes("C:\\PLAIN.TXT", attributes), kOk);
  EXPECT_EQ(attributes, kAttrArchive);
  EXPECT_EQ(SetAttributes("C:\\HIDDEN~1", kAttrArchive), kAccessDenied);  // a leading dot stays hidden
}

// A directory large enough to be looked at by several threads at once: each entry is
// found once, by its short name, with the attributes another tool stored on it.
TEST_F(KernelFiles, ALargeDirectoryShowsEveryEntryWithItsStoredAttributes) {
  constexpr int kFiles = 2400;
  bool xattrs = true;
  for (int i = 0; i < kFiles; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, i % 2 ? "F%04d.DAT" : "a long file name %d.txt", i);
    scratch.Write(std::string("c/big/") + name, std::string(i % 3, 'x'));
    if (i % 10 == 1) xattrs = xattrs && setxattr((scratch / "c/big/" + name).c_str(), "user.DOSATTRIB", "0x6", 4, 0) == 0;
  }
  if (!xattrs) GTEST_SKIP() << "no user extended attributes here";
  std::map<std::string, FindData> seen;
  FindData found;
  for (int error = FindFirst("C:\\BIG\\*.*", kAttrHidden | kAttrSystem | kAttrDirectory, found); error == kOk;
       error = FindNext(found))
    EXPECT_TRUE(seen.emplace(found.name, found).second) << found.name << " found twice";
  ASSERT_EQ(seen.size(), std::size_t{kFiles + 2});
  EXPECT_EQ(seen.count("."), 1u);
  EXPECT_EQ(seen.count(".."), 1u);
  std::size_t aliases = 0;
  for (const auto& [name, data] : seen) {
    if (name == "." || name == "..") continue;
    if (name[0] == 'F') {
      const int i = std::stoi(name.substr(1, 4));
      EXPECT_EQ(data.attributes, i % 10 == 1 ? kAttrHidden | kAttrSystem : kAttrArchive) << name;
      EXPECT_EQ(data.size, static_cast<std::uint32_t>(i % 3)) << name;
    } else {
      EXPECT_NE(name.find('~'), std::string::npos) << name;
      EXPECT_EQ(name.substr(name.size() - 4), ".TXT") << name;
      EXPECT_EQ(data.attributes, kAttrArchive) << name;
      ++aliases;
    }
  }
  EXPECT_EQ(aliases, std::size_t{kFiles / 2});
  // Hidden and system files are left out where the mask does not ask for them.
  EXPECT_EQ(Find("C:\\BIG\\F*.DAT", 0).size(), std::size_t{kFiles / 2 - kFiles / 10});
}

TEST_F(KernelFiles, SearchShowsDatesSizesAndDots) {
  scratch.Write("c/docs/letter.txt", "12345");
  scratch.Write("c/docs/old.txt", "x");
  std::tm old{};
  old.tm_year = 1970 - 1900, old.tm_mon = 5, old.tm_mday = 1, old.tm_isdst = -1;
  const timespec times[2] = {{0, UTIME_OMIT}, {std::mktime(&old), 0}};
  utimensat(AT_FDCWD, (scratch / "c/docs/old.txt").c_str(), times, 0);
  std::tm when{};
  when.tm_year = 1994 - 1900, when.tm_mon = 2, when.tm_mday = 15, when.tm_hour = 13, when.tm_min = 45,
  when.tm_sec = 30, when.tm_isdst = -1;
  const timespec set[2] = {{0, UTIME_OMIT}, {std::mktime(&when), 0}};
  utimensat(AT_FDCWD, (scratch / "c/docs/letter.txt").c_str(), set, 0);
  FindData found;
  ASSERT_EQ(FindFirst("C:\\DOCS\\LETTER.TXT", 0, found), kOk);
  EXPECT_EQ(found.name, "LETTER.TXT");
  EXPECT_EQ(found.size, 5u);
  EXPECT_EQ(found.date, ((1994 - 1980) << 9) | (3 << 5) | 15);
  EXPECT_EQ(found.time, (13 << 11) | (45 << 5) | 15);
  EXPECT_EQ(FindNext(found), kNoMoreFiles);
  ASSERT_EQ(FindFirst("C:\\DOCS\\OLD.TXT", 0, found), kOk);
  EXPECT_EQ(found.date, (1 << 5) | 1);  // held at 1980-01-01
  EXPECT_EQ(Find("C:\\DOCS\\*.*"), (std::vector<std::string>{".", "..", "LETTER.TXT", "OLD.TXT"}));
  EXPECT_EQ(Find("C:\\DOCS\\*.*", 0), (std::vector<std::string>{"LETTER.TXT", "OLD.TXT"}));
  EXPECT_EQ(Find("C:\\*.*"), (std::vector<std::string>{"DOCS"}));
  EXPECT_EQ(FindFirst("C:\\DOCS\\*.BAK", 0, found), kFileNotFound);
  EXPECT_EQ(FindFirst("C:\\NODIR\\*.*", 0, found), kPathNotFound);
  EXPECT_EQ(FindFirst("C:\\*.*", kAttrVolume, found), kFileNotFound);
  // One name, looked up at once, tells whether its directory is there as a search does.
  for (const auto& [pattern, code] : {std::pair{"C:\\DOCS\\NONE.TXT", kFileNotFound},
                                      std::pair{"C:\\NODIR\\LETTER.TXT", kPathNotFound},
                                      std::pair{"C:\\NODIR\\DOCS\\LETTER.TXT", kPathNotFound},
                                      std::pair{"C:\\DOCS\\LETTER.TXT\\LETTER.TXT", kPathNotFound},
                                      std::pair{"C:\\DOCS\\..\\DOCS\\LETTER.TXT", kOk},
                                      std::pair{"C:DOCS\\LETTER.TXT", kOk}}) {
    EXPECT_EQ(FindFirst(pattern, 0, found), code) << pattern;
  }
  ASSERT_EQ(ChangeDirectory("C:\\DOCS"), kOk);
  EXPECT_EQ(Find("L*.*"), (std::vector<std::string>{"LETTER.TXT"}));
}

TEST_F(KernelFiles, LargeFilesShowTheLargestDosSize) {
  const int fd = open((scratch / "c/big.img").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // 3 GB is more than a signed 32-bit size can hold. The LL keeps the shift in 64 bits, as a plain
  // int would overflow.
  ASSERT_EQ(ftruncate(fd, 3LL << 30), 0);  // sparse
  close(fd);
  FindData found;
  ASSERT_EQ(FindFirst("C:\\BIG.IMG", 0, found), kOk);
  // The search result is held at 2^31 - 1 rather than wrapping round to a wrong size.
  EXPECT_EQ(found.size, 2147483647u);
  int handle = 0;
  ASSERT_EQ(Open("C:\\BIG.IMG", kOpenRead, handle), kOk);
  std::int64_t position = 0;
  ASSERT_EQ(Seek(handle, 0, 2, position), kOk);
  EXPECT_EQ(position, 3LL << 30);  // 64-bit inside
  Close(handle);
}

TEST_F(KernelFiles, DirectoriesCurrentDirectoryRenameAndDelete) {
  ASSERT_EQ(MakeDirectory("C:\\work"), kOk);
  EXPECT_EQ(MakeDirectory("C:\\WORK"), kAccessDenied);
  ASSERT_EQ(ChangeDirectory("C:\\WORK"), kOk);
  ASSERT_EQ(WriteFile("a.txt", "A"), kOk);
  std::string cwd;
  // Drive 0 means the current drive, and the answer has neither drive letter nor leading
  // backslash.
  ASSERT_EQ(GetCurrentDirectory(0, cwd), kOk);
  EXPECT_EQ(cwd, "WORK");
  EXPECT_EQ(RemoveDirectory("C:\\WORK"), kCurrentDirectory);
  // The current directory has to be left first, otherwise the next removal would fail for that
  // reason and not for the file still inside.
  ASSERT_EQ(ChangeDirectory("\\"), kOk);
  EXPECT_EQ(RemoveDirectory("C:\\WORK"), kAccessDenied);  // not empty
  // This also empties WORK, so that the directory can be removed under its new name further down.
  ASSERT_EQ(Rename("C:\\WORK\\A.TXT", "C:\\B.TXT"), kOk);  // a file moves on one drive
  EXPECT_EQ(scratch.Read("c/B.TXT"), "A");
  ASSERT_EQ(Rename("C:\\WORK", "C:\\DONE.DIR"), kOk);
  EXPECT_EQ(Rename("C:\\B.TXT", "C:\\DONE.DIR"), kAccessDenied);  // the target exists
  EXPECT_EQ(Rename("C:\\MISSING", "C:\\X"), kFileNotFound);
  EXPECT_EQ(ChangeDirectory("C:\\WORK"), kPathNotFound);
  ASSERT_EQ(RemoveDirectory("C:\\DONE.DIR"), kOk);
  EXPECT_EQ(Delete("C:\\B.TXT"), kOk);
  EXPECT_EQ(Delete("C:\\B.TXT"), kFileNotFound);
  EXPECT_EQ(Delete("C:\\*.*"), kFileNotFound);
  EXPECT_EQ(Find("C:\\*.*"), std::vector<std::string>{});
}

TEST_F(KernelFiles, RenameFollowsTheCurrentDirectoryAndKeepsAliasesBeneath) {
  // Both names need aliases: the spaces go, six characters stay and a number follows, which gives
  // PROJEC~1 and LONGNA~1.TXT.
  scratch.Write("c/project files/long name one.txt", "1");
  ASSERT_EQ(ChangeDirectory("C:\\PROJEC~1"), kOk);
  EXPECT_EQ(Find("*.*", 0), (std::vector<std::string>{"LONGNA~1.TXT"}));
  // The renamed directory is the current one, so its stored path must change with it or the
  // relative open below would look in a place that is gone.
  ASSERT_EQ(Rename("C:\\PROJEC~1", "C:\\PROJECT"), kOk);
  std::string cwd;
  // Here 3 is C:, as this call counts drives from 1 and keeps 0 for the current one.
  GetCurrentDirectory(3, cwd);
  EXPECT_EQ(cwd, "PROJECT");
  EXPECT_EQ(ReadFile("LONGNA~1.TXT"), "1");
  EXPECT_EQ(scratch.Read("c/PROJECT/long name one.txt"), "1");
}

TEST_F(KernelFiles, OutsideChangesAreSeenAndAliasesStay) {
  scratch.Write("c/long name one.txt", "1");
  scratch.Write("c/long name two.txt", "2");
  EXPECT_EQ(Find("C:\\*.*", 0), (std::vector<std::string>{"LONGNA~1.TXT", "LONGNA~2.TXT"}));
  // The host changes the directory behind the kernel's back: one name goes here and another comes
  // in the next line.
  unlink((scratch / "c/long name one.txt").c_str());
  scratch.Write("c/long name three.txt", "3");
  // Not yet read again: a look-up of a new name reads the directory.
  FindData found;
  EXPECT_EQ(FindFirst("C:\\LONGNA~3.TXT", 0, found), kOk);
  // The freed number 1 is not passed to the new file, so an alias noted earlier cannot come to
  // mean other data.
  EXPECT_EQ(FindFirst("C:\\LONGNA~1.TXT", 0, found), kFileNotFound);
  EXPECT_EQ(ReadFile("C:\\LONGNA~3.TXT"), "3");
  EXPECT_EQ(ReadFile("C:\\LONGNA~2.TXT"), "2");
  // The helper answers with this text when the file cannot be opened, which keeps a failure apart
  // from an empty file.
  EXPECT_EQ(ReadFile("C:\\LONGNA~1.TXT"), "<unopened>");
  scratch.Write("c/long name one.txt", "1 again");
  // Even the same long name made again gets a new number, 4, instead of its old 1.
  EXPECT_EQ(Find("C:\\*.*", 0), (std::vector<std::string>{"LONGNA~2.TXT", "LONGNA~3.TXT", "LONGNA~4.TXT"}));
}

// A name the 8.3 table knows is absent is not read again while the directory is as the
// table last saw it; anything made outside since moves the directory's times, so it is
// found, also where our own change came between.
TEST_F(KernelFiles, NamesMadeOutsideAfterALookUpAreFound) {
  // Host file times have a limited resolution, so a change soon after a look-up might leave the
  // same stamp. With the times set an hour back, the next change is sure to move them.
  const auto settle = [&] {  // the directory's times well in the past: its stamp is settled
    const timespec past[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (scratch / "c").c_str(), past, 0), 0);
  };
  scratch.Write("c/FIRST.TXT", "1");
  settle();
  FindData found;
  EXPECT_EQ(FindFirst("C:\\NEW.TXT", 0, found), kFileNotFound);
  // The failed look-up above has let the table learn that the name is absent; this write moves the
  // directory's time, which must make the table read it again.
  scratch.Write("c/NEW.TXT", "new");
  EXPECT_EQ(ReadFile("C:\\NEW.TXT"), "new");

  settle();
  EXPECT_EQ(FindFirst("C:\\OTHER.TXT", 0, found), kFileNotFound);
  scratch.Write("c/other.txt", "made outside");
  int handle = -1;
  // Create moves the directory's times as well. If the table took the new stamp as its own without
  // reading the directory, OTHER.TXT would stay unknown.
  ASSERT_EQ(Create("C:\\OURS.TXT", 0, handle), kOk);  // our own change after theirs
  Close(handle);
  EXPECT_EQ(ReadFile("C:\\OTHER.TXT"), "made outside");
  EXPECT_EQ(ReadFile("C:\\OURS.TXT"), "");
  // Our own create and delete are known at once.
  ASSERT_EQ(Delete("C:\\OURS.TXT"), kOk);
  EXPECT_EQ(FindFirst("C:\\OURS.TXT", 0, found), kFileNotFound);
  EXPECT_EQ(Find("C:\\*.*", 0), (std::vector<std::string>{"FIRST.TXT", "NEW.TXT", "OTHER.TXT"}));
}

// A replace onto a name shown for a link writes the file the link leads to, beside it or
// in a subfolder, through a chain of links too; the link stays as it was. A link that
// dangles is not shown, and nothing is replaced. The files beside are untouched.
TEST_F(KernelFiles, AReplaceOntoALinkWritesItsTargetAndKeepsTheLink) {
  struct Case {
    const char* folder;
    std::vector<std::pair<const char*, const char*>> links;  // name, target; the first is LINK.TXT
    const char* target;                                     // the file that should get "new", or ""
  };
  const Case cases[] = {
      {"beside", {{"LINK.TXT", "real.txt"}}, "real.txt"},
      {"into", {{"LINK.TXT", "sub/real.txt"}}, "sub/real.txt"},
      {"chain", {{"LINK.TXT", "HOP.TXT"}, {"HOP.TXT", "sub/../sub/real.txt"}}, "sub/real.txt"},
      {"dangling", {{"LINK.TXT", "NOWHERE"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string dir = std::string("c/") + c.folder + "/";
    const std::string dos = std::string("C:\\") + c.folder + "\\";
    scratch.Write(dir + "real.txt", "old");
    scratch.Write(dir + "sub/real.txt", "old");
    scratch.Write(dir + "beside.txt", "beside");
    for (const auto& [name, target] : c.links) ASSERT_EQ(symlink(target, (scratch / (dir + name)).c_str()), 0);
    int handle = -1;
    ASSERT_EQ(Create(dos + "NEW.TXT", 0, handle), kOk);
    std::size_t count = 0;
    ASSERT_EQ(Write(handle, "new", 3, count), kOk);
    Close(handle);
    const bool shown = *c.target != 0;
    EXPECT_EQ(ReplaceFile(dos + "NEW.TXT", dos + "LINK.TXT"), shown ? kOk : kAccessDenied);
    for (const char* file : {"real.txt", "sub/real.txt"}) {
      EXPECT_EQ(scratch.Read(dir + file), std::string(c.target) == file ? "new" : "old") << file;
    }
    EXPECT_EQ(scratch.Read(dir + "beside.txt"), "beside");
    for (const auto& [name, target] : c.links) {
      char read[64] = {};
      EXPECT_EQ(readlink((scratch / (dir + name)).c_str(), read, sizeof read - 1), static_cast<ssize_t>(strlen(target)))
          << name;
      EXPECT_STREQ(read, target) << name;
    }
    EXPECT_EQ(access((scratch / (dir + "NEW.TXT")).c_str(), F_OK) == 0, !shown);
    EXPECT_EQ(access((scratch / (dir + "NOWHERE")).c_str(), F_OK), -1);
    if (shown) {
      EXPECT_EQ(ReadFile(dos + "LINK.TXT"), "new");
    }
  }
}

TEST_F(KernelFiles, FileDateAndTimeByHandle) {
  int handle = 0;
  ASSERT_EQ(Create("C:\\STAMP.TXT", 0, handle), kOk);
  // 9 September 2001 packs to 10752 + 288 + 9 = 11049. The time below, 08:30:20, has even seconds,
  // so the two-second steps lose nothing and both values come back exactly.
  const std::uint16_t date = ((2001 - 1980) << 9) | (9 << 5) | 9;
  const std::uint16_t time = (8 << 11) | (30 << 5) | 10;
  ASSERT_EQ(SetFileDateTime(handle, date, time), kOk);
  std::uint16_t gotDate = 0, gotTime = 0;
  ASSERT_EQ(GetFileDateTime(handle, gotDate, gotTime), kOk);
  EXPECT_EQ(gotDate, date);
  EXPECT_EQ(gotTime, time);
  // The month field has four bits, so 13 fits in it and must be refused by its value.
  EXPECT_EQ(SetFileDateTime(handle, (13 << 5) | 1, 0), kInvalidFunction);  // month 13
  Close(handle);
}

// A read that gives fewer bytes than asked is at the end of the file (a copy stops there):
// also for a file whose size the host does not know, read a part at a time (the kernel's
// own files, size 0, on a drive over /proc).
TEST_F(KernelFiles, AReadThatEndsShortIsAtTheEndOfTheFile) {
  constexpr int kDriveP = 15;
  Map({{testsupport::kDriveC, scratch / "c", false, {}}, {kDriveP, "/proc/self", true, {}}});
  int handle = 0;
  if (Open("P:\\SMAPS", kOpenRead, handle) != kOk) GTEST_SKIP() << "no /proc/self/smaps to read";
  std::vector<char> buffer(1 << 20);
  std::size_t got = 0, more = 0;
  ASSERT_EQ(Read(handle, buffer.data(), buffer.size(), got), kOk);
  ASSERT_LT(got, buffer.size());
  EXPECT_GT(got, 4096u);  // more than one part
  ASSERT_EQ(Read(handle, buffer.data(), buffer.size(), more), kOk);
  EXPECT_EQ(more, 0u);
  Close(handle);
}

// A handle reads the file as it is when it reads: what another handle added after the open
// is read too, after a part read before it or in one read.
TEST_F(KernelFiles, ReadsFindWhatWasAddedAfterTheOpen) {
  scratch.Write("c/grow.txt", std::string(100, 'a'));
  int reader = 0, writer = 0, second = 0;
  char buffer[1000];
  std::size_t count = 0;
  ASSERT_EQ(Open("C:\\GROW.TXT", kOpenRead, reader), kOk);
  ASSERT_EQ(Read(reader, buffer, 60, count), kOk);
  EXPECT_EQ(count, 60u);
  ASSERT_EQ(Open("C:\\GROW.TXT", kOpenRead, second), kOk);
  ASSERT_EQ(Open("C:\\GROW.TXT", kOpenWrite, writer), kOk);
  std::int64_t position = 0;
  ASSERT_EQ(Seek(writer, 0, 2, position), kOk);
  ASSERT_EQ(Write(writer, std::string(50, 'b').data(), 50, count), kOk);
  ASSERT_EQ(Read(reader, buffer, sizeof buffer, count), kOk);
  EXPECT_EQ(std::string(buffer, count), std::string(40, 'a') + std::string(50, 'b'));
  ASSERT_EQ(Read(reader, buffer, sizeof buffer, count), kOk);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(Read(second, buffer, sizeof buffer, count), kOk);
  EXPECT_EQ(std::string(buffer, count), std::string(100, 'a') + std::string(50, 'b'));
  for (int handle : {reader, writer, second}) Close(handle);
}

// What a copy takes of its source: the date, time and permission bits the file had when
// its handle was opened, while the handle's own date and bits follow later changes.
TEST_F(KernelFiles, AFileAtOpenKeepsTheDateAndBitsOfItsOpen) {
  const std::uint16_t before = ((2001 - 1980) << 9) | (9 << 5) | 9, after = ((2002 - 1980) << 9) | (2 << 5) | 3;
  const std::uint16_t time = (8 << 11) | (30 << 5) | 10;
  int handle = 0, source = 0;
  ASSERT_EQ(Create("C:\\TOOL.SH", 0, handle), kOk);
  ASSERT_EQ(SetFileDateTime(handle, before, time), kOk);
  Close(handle);
  const std::string host = scratch / "c/TOOL.SH";
  ASSERT_EQ(chmod(host.c_str(), 0750), 0);
  ASSERT_EQ(Open("C:\\TOOL.SH", kOpenRead, source), kOk);
  ASSERT_EQ(Open("C:\\TOOL.SH", kOpenWrite, handle), kOk);
  ASSERT_EQ(SetFileDateTime(handle, after, time), kOk);
  Close(handle);
  ASSERT_EQ(chmod(host.c_str(), 0644), 0);
  FileAtOpen atOpen;
  ASSERT_EQ(GetFileAtOpen(source, atOpen), kOk);
  EXPECT_EQ(atOpen.date, before);
  EXPECT_EQ(atOpen.time, time);
  EXPECT_TRUE(atOpen.hasPermissions);
  EXPECT_EQ(atOpen.permissions, 0750u);
  std::uint16_t nowDate = 0, nowTime = 0;
  ASSERT_EQ(GetFileDateTime(source, nowDate, nowTime), kOk);
  EXPECT_EQ(nowDate, after);
  std::uint32_t bits = 0;
  ASSERT_TRUE(GetFilePermissions(source, bits));
  EXPECT_EQ(bits, 0644u);
  Close(source);
  EXPECT_EQ(GetFileAtOpen(source, atOpen), kInvalidHandle);
}

TEST_F(KernelFiles, HostPathsBothWays) {
  scratch.Write("c/My Documents/report.doc", "r");
  std::string host;
  bool exists = false;
  ASSERT_EQ(ResolveHostPath("C:\\MYDOCU~1\\REPORT.DOC", host, exists), kOk);
  EXPECT_TRUE(exists);
  EXPECT_EQ(host, scratch / "c/My Documents/report.doc");
  // A missing last name is no error as long as its directory exists: the path comes back with the
  // name in capitals, ready for a file to be made there.
  ASSERT_EQ(ResolveHostPath("C:\\MYDOCU~1\\new.doc", host, exists), kOk);
  EXPECT_FALSE(exists);
  EXPECT_EQ(host, scratch / "c/My Documents/NEW.DOC");
  EXPECT_EQ(ToHostPath("C:\\NOPE\\new.doc", host), kPathNotFound);
  std::string dos;
  // The way back gives the 8.3 alias, the form in which DOS programs can use the name.
  ASSERT_EQ(FromHostPath(scratch / "c/My Documents", dos), kOk);
  EXPECT_EQ(dos, "C:\\MYDOCU~1");
  // The scratch root lies above the directory mapped as C:, so no drive path can name it.
  EXPECT_EQ(FromHostPath(scratch.path(), dos), kPathNotFound);
}

TEST_F(KernelFiles, HandlesRunOutAsTooManyOpenFiles) {
  scratch.Write("c/one.txt", "1");
  std::vector<int> handles;
  // The bound of 1000 in the loop below ends the test even if the handles were never to run out.
  int handle = 0, error = kOk;
  while ((error = Open("C:\\ONE.TXT", kOpenRead, handle)) == kOk && handles.size() < 1000) handles.push_back(handle);
  EXPECT_EQ(error, kTooManyOpenFiles);
  // Starting at 5, 250 handles without gaps end at 254.
  EXPECT_EQ(handles.size(), 250u);
  EXPECT_EQ(handles.front(), 5);
  // A handle from the middle is freed, so getting it back shows a search for the lowest free
  // number and not merely a step back from the end.
  ASSERT_EQ(Close(handles[10]), kOk);
  ASSERT_EQ(Open("C:\\ONE.TXT", kOpenRead, handle), kOk);
  EXPECT_EQ(handle, handles[10]);  // the lowest free handle comes back
}

TEST_F(KernelFiles, VersionBreakAndDrives) {
  EXPECT_EQ(Version(), 5);
  SetBreakChecking(true);
  EXPECT_TRUE(GetBreakChecking());
  SetBreakChecking(false);
  EXPECT_FALSE(GetBreakChecking());
  EXPECT_TRUE(DriveMapped(2));
  EXPECT_FALSE(DriveMapped(0));
  // The call returns the number of drive letters, not an error, even for a drive that is not
  // mapped. Whether the change took effect has to be asked for separately.
  EXPECT_EQ(SetCurrentDrive(0), 26);
  EXPECT_EQ(GetCurrentDrive(), 2);  // A: is no drive
  std::string cwd;
  // In this call 1 is A:, the same unmapped drive that DriveMapped knows as 0.
  EXPECT_EQ(GetCurrentDirectory(1, cwd), kInvalidDrive);
}

// A write of nothing sets the file's length to the position; past the end that is growth,
// and on a drive of fixed capacity it goes only as far as the disk has room, as any write.
TEST_F(KernelFiles, AWriteOfNothingGrowsTheFileOnlyAsFarAsTheDiskHasRoom) {
  // The last field gives the host directory the capacity of a 360K diskette.
  Map({{2, scratch / "c", false, "360K"}});
  int handle = 0;
  ASSERT_EQ(Create("C:\\GROWN.DAT", 0, handle), kOk);
  std::int64_t position = 0;
  // Starting from 1 shows that Write itself sets the count to 0.
  std::size_t written = 1;
  ASSERT_EQ(Seek(handle, 1000, 0, position), kOk);
  ASSERT_EQ(Write(handle, "", 0, written), kOk);
  EXPECT_EQ(written, 0u);
  struct stat info {};
  ASSERT_EQ(stat((scratch / "c/GROWN.DAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 1000);  // room enough: the length is the position
  // 100 << 20 is 104857600 bytes, far past the disk's end, yet the write below still returns kOk,
  // as a short write does.
  ASSERT_EQ(Seek(handle, 100 << 20, 0, position), kOk);
  ASSERT_EQ(Write(handle, "", 0, written), kOk);
  ASSERT_EQ(stat((scratch / "c/GROWN.DAT").c_str(), &info), 0);
  // A 360K diskette has 354 clusters of 1024 bytes, 362496 in all. The lower bound below rules out
  // a file left at its earlier 1000 bytes.
  EXPECT_LE(info.st_size, 362496) << "grew past the disk's capacity";
  EXPECT_GT(info.st_size, 300000) << "did not grow as far as the disk has room";
  DiskFigures figures;
  ASSERT_TRUE(GetDiskFigures(3, figures));
  // Growth must have used up the last cluster, so the disk now counts as full.
  EXPECT_EQ(figures.freeClusters, 0u);
  EXPECT_EQ(Close(handle), kOk);
}

}  // namespace
}  // namespace drivetest
