// What the driver writes, read back by mtools byte for byte with its dates and attributes,
// and what mtools writes (long names included), read and changed by the driver; fsck.fat
// finding nothing to repair after either.

#include <sys/stat.h>

#include <ctime>

#include "FatFixture.h"

namespace fattest {
namespace {

// Size and seed fix the content, so a test builds the expected bytes again instead of keeping
// them. The term i / 509 matters: without it the data would repeat every 256 bytes, all full
// sectors would be alike, and swapped clusters would go unnoticed.
std::string Pattern(std::size_t size, int seed) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + seed * 7 + i / 509) & 0xFF);
  return data;
}

// The DOS date and time of a host file's modification time, in local time.
Stamp HostStamp(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  std::tm tm{};
  localtime_r(&info.st_mtime, &tm);
  // tm_year counts from 1900 and DOS from 1980, tm_mon starts at 0, and DOS keeps seconds in steps
  // of two. For 2024-03-01 12:34:56 that is 124 - 80 = 44, 2 + 1 = 3 and 56 / 2 = 28.
  return {static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday),
          static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2))};
}

TEST_F(FatImageTest, FilesAndDirectoriesWrittenHereAreReadByMtools) {
  const std::string image = Formatted("out.img", "720K");
  {
    // The inner block destroys the volume before the tools open the image.
    const auto volume = Mounted(image);
    ASSERT_TRUE(volume);
    ASSERT_EQ(volume->MakeDirectory({"DOCS"}, kStamp), kOk);
    ASSERT_EQ(volume->MakeDirectory({"DOCS", "OLD"}, kStamp), kOk);
    ASSERT_EQ(PutFile(*volume, {"README.TXT"}, "hello, diskette\r\n"), kOk);
    ASSERT_EQ(PutFile(*volume, {"DOCS", "BIG.DAT"}, Pattern(150000, 1)), kOk);
    ASSERT_EQ(PutFile(*volume, {"DOCS", "OLD", "EMPTY"}, ""), kOk);
    ASSERT_EQ(PutFile(*volume, {"HIDDEN.SYS"}, "x", kAttrHidden | kAttrSystem | kAttrReadOnly), kOk);
  }
  EXPECT_TRUE(FsckClean(image));
  const std::string out = scratch_ / "big.out";
  // With -m the copy keeps the file's own time; otherwise the stamp compared below would be the
  // moment of copying.
  ASSERT_EQ(RunTool("mcopy", {"-n", "-m", "-i", image, "::DOCS/BIG.DAT", out}).status, 0);
  EXPECT_EQ(scratch_.Read("big.out"), Pattern(150000, 1));
  const Stamp copied = HostStamp(out);
  EXPECT_EQ(copied.date, kStamp.date);
  EXPECT_EQ(copied.time, kStamp.time);
  EXPECT_EQ(RunTool("mtype", {"-i", image, "::README.TXT"}).out, "hello, diskette\r\n");
  const testsupport::RunResult listing = RunTool("mdir", {"-a", "-i", image, "::DOCS/OLD"});
  EXPECT_NE(listing.out.find("EMPTY"), std::string::npos) << listing.out;
  const testsupport::RunResult attributes = RunTool("mattrib", {"-i", image, "::HIDDEN.SYS"});
  // The archive attribute appears although PutFile did not ask for it: the driver adds it to the
  // three given.
  EXPECT_NE(attributes.out.find("A  SHR"), std::string::npos) << attributes.out;
}

TEST_F(FatImageTest, MtoolsFilesWithLongNamesAreReadRenamedAndDeletedCleanly) {
  const std::string image = scratch_ / "in.img";
  ASSERT_EQ(RunTool("mformat", {"-C", "-f", "1440", "-i", image, "::"}).status, 0);
  scratch_.Write("src/A long file name.txt", "long one");
  scratch_.Write("src/short.txt", "short one");
  scratch_.Write("src/Another long name.doc", Pattern(3000, 2));
  scratch_.Write("src/Keep this long name.txt", "kept");
  // Copied one at a time, which fixes the order of the directory entries that the list of names
  // below depends on.
  for (const char* name : {"A long file name.txt", "short.txt", "Another long name.doc", "Keep this long name.txt"})
    ASSERT_EQ(RunTool("mcopy", {"-i", image, scratch_ / (std::string("src/") + name), "::"}).status, 0);
  ASSERT_EQ(RunTool("mmd", {"-i", image, "::Sub Directory"}).status, 0);
  {
    const auto volume = Mounted(image);
    ASSERT_TRUE(volume);
    std::vector<DirEntry> entries;
    ASSERT_EQ(volume->List({}, entries), kOk);
    std::vector<std::string> names;
    for (const DirEntry& entry : entries) names.push_back(UnpackName(entry.name));
    // The listing holds one short name for each file or directory; the entries that carry the long
    // names are not among them.
    EXPECT_EQ(names, (std::vector<std::string>{"ALONGF~1.TXT", "SHORT.TXT", "ANOTHE~1.DOC", "KEEPTH~1.TXT", "SUBDIR~1"}));
    // The lower-case path finds SHORT.TXT, so lookup ignores case.
    EXPECT_EQ(GetFile(*volume, {"short.txt"}), "short one");
    EXPECT_EQ(GetFile(*volume, {"ANOTHE~1.DOC"}), Pattern(3000, 2));
    // A long name sits in entries of its own before the short one. Renaming, deleting and moving
    // must each remove those too, or they would be left behind without an owner.
    EXPECT_EQ(volume->Rename({"ALONGF~1.TXT"}, {"RENAMED.TXT"}), kOk);
    EXPECT_EQ(volume->Delete({"ANOTHE~1.DOC"}), kOk);
    EXPECT_EQ(volume->Rename({"KEEPTH~1.TXT"}, {"SUBDIR~1", "MOVED.TXT"}), kOk);
    EXPECT_EQ(PutFile(*volume, {"SUBDIR~1", "NEW.TXT"}, "new"), kOk);
  }
  EXPECT_TRUE(FsckClean(image));
  const testsupport::RunResult root = RunTool("mdir", {"-b", "-i", image, "::"});
  EXPECT_NE(root.out.find("RENAMED.TXT"), std::string::npos) << root.out;
  EXPECT_EQ(root.out.find("A long file name"), std::string::npos) << root.out;
  EXPECT_EQ(root.out.find("Another"), std::string::npos) << root.out;
  // The directory is opened by its long name, which must survive the changes made to its contents.
  EXPECT_EQ(RunTool("mtype", {"-i", image, "::Sub Directory/MOVED.TXT"}).out, "kept");
  EXPECT_EQ(RunTool("mtype", {"-i", image, "::SUBDIR~1/NEW.TXT"}).out, "new");
}

TEST_F(FatImageTest, AFullRootDirectoryRefusesTheNextEntry) {
  const std::string image = Formatted("root.img", "360K");
  const auto volume = Mounted(image);
  ASSERT_TRUE(volume);
  // The root of a 360K diskette is 7 sectors of 512 bytes at 32 bytes an entry: 112 entries. Empty
  // files take no clusters, so the directory is what fills up, not the disk.
  for (int i = 0; i < 112; ++i) ASSERT_EQ(PutFile(*volume, {"F" + std::to_string(i)}, ""), kOk) << i;
  EXPECT_EQ(PutFile(*volume, {"ONEMORE"}, ""), kAccessDenied);
  EXPECT_EQ(volume->MakeDirectory({"DIR"}, kStamp), kAccessDenied);
  // The FAT12 root cannot grow, so the next file fits only by taking over the deleted entry. The
  // count of files is then 112 again.
  EXPECT_EQ(volume->Delete({"F7"}), kOk);
  EXPECT_EQ(PutFile(*volume, {"ONEMORE"}, "fits now"), kOk);
  EXPECT_TRUE(FsckClean(image));
  const testsupport::RunResult listing = RunTool("mdir", {"-i", image, "::"});
  EXPECT_NE(listing.out.find("112 files"), std::string::npos) << listing.out;
}

TEST_F(FatImageTest, AFullDiskIsAShortWriteAndLeavesTheDiskClean) {
  const std::string image = Formatted("full.img", "360K");
  const auto volume = Mounted(image);
  ASSERT_TRUE(volume);
  // 300000 bytes take 293 clusters of 1024 bytes, which is 300032 bytes, and leave 61 clusters
  // (62464 bytes) for the second file.
  ASSERT_EQ(PutFile(*volume, {"FIRST.DAT"}, Pattern(300000, 3)), kOk);
  File file;
  ASSERT_EQ(volume->Create({"SECOND.DAT"}, 0, kStamp, file), kOk);
  const std::string data = Pattern(100000, 4);
  std::size_t written = 0;
  // Running out of space is not an error code here: the answer is kOk, and only the written count
  // shows that data is missing.
  ASSERT_EQ(volume->Write(file, 0, data.data(), data.size(), written, kStamp), kOk);
  EXPECT_EQ(written, 362496u - 300032u);  // the clusters that were left
  EXPECT_EQ(volume->FreeClusters(), 0u);
  // Starts at 1 so that the 0 expected below must have been stored by the driver.
  std::size_t more = 1;
  EXPECT_EQ(volume->Write(file, written, "x", 1, more, kStamp), kOk);
  EXPECT_EQ(more, 0u);
  volume->Close(file);
  EXPECT_TRUE(FsckClean(image));
  // What a copy does with the partial file: removes it, and the space comes back.
  EXPECT_EQ(volume->Delete({"SECOND.DAT"}), kOk);
  EXPECT_EQ(std::uint64_t{volume->FreeClusters()} * 1024, 362496u - 300032u);
  EXPECT_EQ(GetFile(*volume, {"FIRST.DAT"}), Pattern(300000, 3));
  EXPECT_TRUE(FsckClean(image));
}

TEST_F(FatImageTest, ImagesMadeByMkfsAreRead) {
  const std::string image = scratch_ / "mkfs.img";
  // mkfs.fat takes the size in blocks of 1024 bytes, so 1440 makes the 2880 sectors expected at
  // the end.
  ASSERT_EQ(RunTool("mkfs.fat", {"-C", image, "1440"}).status, 0) << "mkfs.fat";
  scratch_.Write("one.bin", Pattern(7000, 5));
  ASSERT_EQ(RunTool("mcopy", {"-i", image, scratch_ / "one.bin", "::ONE.BIN"}).status, 0);
  const auto volume = Mounted(image);
  ASSERT_TRUE(volume);
  EXPECT_EQ(GetFile(*volume, {"ONE.BIN"}), Pattern(7000, 5));
  EXPECT_EQ(volume->layout().bpb.totalSectors, 2880u);
}

}  // namespace
}  // namespace fattest
