// The requests of a mounted volume: files, directories, names, the FAT copies, handles
// that share a file, and a write-protected image.


#include "FatFixture.h"

namespace fattest {
namespace {

// Each test gets a freshly formatted 360K diskette image, mounted for writing. The counts in the
// tests rest on its layout: clusters of 1 KiB and FAT copies of two sectors each.
class FatVolumeTest : public FatImageTest {
 protected:
  void SetUp() override {
    image_ = Formatted("vol.img", "360K");
    volume_ = Mounted(image_);
    // A fatal failure here keeps the test body from running, so the tests use volume_ without
    // checking it.
    ASSERT_TRUE(volume_);
  }
  // Gives the names in the order List returns them, so the comparisons in the tests also fix the
  // order. In a subdirectory "." and ".." are part of the result.
  std::vector<std::string> Names(const Path& directory) {
    std::vector<DirEntry> entries;
    EXPECT_EQ(volume_->List(directory, entries), kOk);
    std::vector<std::string> names;
    for (const DirEntry& entry : entries) names.push_back(UnpackName(entry.name));
    return names;
  }
  std::string image_;
  std::unique_ptr<Volume> volume_;
};

// The steps allocate, chain and free clusters, so both copies have to follow each kind of FAT
// change.
TEST_F(FatVolumeTest, BothFatCopiesStayEqual) {
  ASSERT_EQ(PutFile(*volume_, {"A.DAT"}, std::string(5000, 'a')), kOk);
  ASSERT_EQ(volume_->MakeDirectory({"D"}, kStamp), kOk);
  ASSERT_EQ(PutFile(*volume_, {"D", "B.DAT"}, std::string(3000, 'b')), kOk);
  ASSERT_EQ(volume_->Delete({"A.DAT"}), kOk);
  // Read while the volume is still mounted: the changes must have reached the file without waiting
  // for an unmount.
  const std::string bytes = scratch_.Read("vol.img");
  const std::size_t fatBytes = 2 * 512;
  // The boot sector fills the first 512 bytes, so the first copy covers bytes 512 to 1535 and the
  // second 1536 to 2559.
  EXPECT_EQ(bytes.substr(512, fatBytes), bytes.substr(512 + fatBytes, fatBytes));
  EXPECT_EQ(static_cast<unsigned char>(bytes[512]), 0xFD);  // the media byte leads the FAT
}

TEST_F(FatVolumeTest, WritesReadBackAtAnyOffsetAndGapsAreZero) {
  File file;
  ASSERT_EQ(volume_->Create({"GAP.BIN"}, 0, kStamp, file), kOk);
  std::size_t written = 0;
  // Writing past the end of the empty file makes it 3004 bytes long. The second write falls inside
  // the gap and must not change the size.
  ASSERT_EQ(volume_->Write(file, 3000, "tail", 4, written, kStamp), kOk);
  ASSERT_EQ(volume_->Write(file, 10, "head", 4, written, kStamp), kOk);
  EXPECT_EQ(file.Size(), 3004u);
  volume_->Close(file);
  std::string expected(3004, '\0');
  expected.replace(10, 4, "head");
  expected.replace(3000, 4, "tail");
  EXPECT_EQ(GetFile(*volume_, {"GAP.BIN"}), expected);
  // A read across the end gives what there is.
  ASSERT_EQ(volume_->Open({"GAP.BIN"}, false, file), kOk);
  char buffer[16];
  std::size_t got = 0;
  // 3004 - 2998 leaves 6 bytes of the 16 asked for. Reading short is not an error, nor is starting
  // past the end, which gives 0 bytes.
  EXPECT_EQ(volume_->Read(file, 2998, buffer, sizeof buffer, got), kOk);
  EXPECT_EQ(got, 6u);
  EXPECT_EQ(volume_->Read(file, 5000, buffer, sizeof buffer, got), kOk);
  EXPECT_EQ(got, 0u);
  volume_->Close(file);
  EXPECT_TRUE(FsckClean(image_));
}

TEST_F(FatVolumeTest, ResizeCutsAndLengthensAndCreateEmptiesAnExistingFile) {
  ASSERT_EQ(PutFile(*volume_, {"R.DAT"}, std::string(5000, 'r')), kOk);
  const std::uint32_t freeBefore = volume_->FreeClusters();
  File file;
  ASSERT_EQ(volume_->Open({"R.DAT"}, true, file), kOk);
  ASSERT_EQ(volume_->Resize(file, 1500, kStamp), kOk);
  EXPECT_EQ(volume_->FreeClusters(), freeBefore + 3);  // 5 clusters of 1K become 2
  // The new bytes must read as zero. The second cluster was kept by the cut and held 'r' up to
  // byte 2047, so the part from 1500 on has to be cleared.
  ASSERT_EQ(volume_->Resize(file, 2500, kStamp), kOk);
  volume_->Close(file);
  EXPECT_EQ(GetFile(*volume_, {"R.DAT"}), std::string(1500, 'r') + std::string(1000, '\0'));
  // Creating over an existing file keeps the entry but frees its clusters and replaces its
  // attributes. All 5 clusters of the first version are then free again, and the archive bit is
  // added to the hidden one asked for.
  ASSERT_EQ(volume_->Create({"R.DAT"}, kAttrHidden, kStamp, file), kOk);
  EXPECT_EQ(file.Size(), 0u);
  volume_->Close(file);
  EXPECT_EQ(volume_->FreeClusters(), freeBefore + 5);
  DirEntry entry;
  ASSERT_EQ(volume_->Stat({"R.DAT"}, entry), kOk);
  EXPECT_EQ(entry.attributes, kAttrHidden | kAttrArchive);
  EXPECT_TRUE(FsckClean(image_));
}

TEST_F(FatVolumeTest, HandlesOfOneFileShareItAndKeepItFromBeingDeleted) {
  ASSERT_EQ(PutFile(*volume_, {"S.TXT"}, "one"), kOk);
  File writer, reader;
  ASSERT_EQ(volume_->Open({"S.TXT"}, true, writer), kOk);
  ASSERT_EQ(volume_->Open({"S.TXT"}, false, reader), kOk);
  std::size_t written = 0;
  ASSERT_EQ(volume_->Write(writer, 3, " two", 4, written, kStamp), kOk);
  // The size belongs to the file and not to the handle: the reader sees 3 + 4 = 7 bytes without
  // opening it again.
  EXPECT_EQ(reader.Size(), 7u);
  // While a handle is open the file can be neither deleted nor created anew, since either would
  // free clusters the handle still uses.
  EXPECT_EQ(volume_->Delete({"S.TXT"}), kAccessDenied);
  File other;
  EXPECT_EQ(volume_->Create({"S.TXT"}, 0, kStamp, other), kAccessDenied);
  // The reader was opened without write access, so the handle itself refuses.
  EXPECT_EQ(volume_->Write(reader, 0, "x", 1, written, kStamp), kAccessDenied);
  // A rename while open keeps the handles on the file under its new name.
  ASSERT_EQ(volume_->MakeDirectory({"SUB"}, kStamp), kOk);
  ASSERT_EQ(volume_->Rename({"S.TXT"}, {"SUB", "T.TXT"}), kOk);
  // The writer must now update the size in the entry under SUB; reading the file there shows all 8
  // bytes.
  ASSERT_EQ(volume_->Write(writer, 7, "!", 1, written, kStamp), kOk);
  volume_->Close(writer);
  volume_->Close(reader);
  EXPECT_EQ(GetFile(*volume_, {"SUB", "T.TXT"}), "one two!");
  EXPECT_EQ(Names({}), (std::vector<std::string>{"SUB"}));
  // The same deletion works once both handles are closed.
  EXPECT_EQ(volume_->Delete({"SUB", "T.TXT"}), kOk);
  EXPECT_TRUE(FsckClean(image_));
}

TEST_F(FatVolumeTest, DirectoriesAreMadeRemovedAndRenamedAsDosDoes) {
  ASSERT_EQ(volume_->MakeDirectory({"TOP"}, kStamp), kOk);
  EXPECT_EQ(volume_->MakeDirectory({"TOP"}, kStamp), kAccessDenied);
  // A missing parent is a path error, while a name already taken is a denied access.
  EXPECT_EQ(volume_->MakeDirectory({"NONE", "SUB"}, kStamp), kPathNotFound);
  ASSERT_EQ(PutFile(*volume_, {"TOP", "IN.TXT"}, "in"), kOk);
  EXPECT_EQ(Names({"TOP"}), (std::vector<std::string>{".", "..", "IN.TXT"}));
  EXPECT_EQ(volume_->RemoveDirectory({"TOP"}), kAccessDenied);  // not empty
  // A file named where a directory is needed gives a path error; the root and a directory with
  // entries are denied.
  EXPECT_EQ(volume_->RemoveDirectory({"TOP", "IN.TXT"}), kPathNotFound);
  EXPECT_EQ(volume_->RemoveDirectory({}), kAccessDenied);
  EXPECT_EQ(volume_->Delete({"TOP"}), kAccessDenied);
  ASSERT_EQ(volume_->MakeDirectory({"OTHER"}, kStamp), kOk);
  EXPECT_EQ(volume_->Rename({"TOP"}, {"OTHER", "TOP"}), kAccessDenied);  // directories do not move
  EXPECT_EQ(volume_->Rename({"TOP"}, {"OTHER"}), kAccessDenied);          // never over an entry
  ASSERT_EQ(volume_->Rename({"TOP"}, {"NEWTOP"}), kOk);
  EXPECT_EQ(GetFile(*volume_, {"NEWTOP", "IN.TXT"}), "in");
  ASSERT_EQ(volume_->SetAttributes({"OTHER"}, kAttrDirectory | kAttrReadOnly), kOk);
  EXPECT_EQ(volume_->RemoveDirectory({"OTHER"}), kAccessDenied);
  EXPECT_EQ(volume_->SetAttributes({"OTHER"}, kAttrReadOnly), kAccessDenied);  // the directory bit stays
  // The read-only bit has to go first, as it blocks the removal that follows.
  ASSERT_EQ(volume_->SetAttributes({"OTHER"}, kAttrDirectory), kOk);
  EXPECT_EQ(volume_->RemoveDirectory({"OTHER"}), kOk);
  // A subdirectory grows past its first cluster (32 entries of 1K) and shrinks back to
  // nothing when removed.
  const std::uint32_t freeBefore = volume_->FreeClusters();
  ASSERT_EQ(volume_->MakeDirectory({"MANY"}, kStamp), kOk);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(PutFile(*volume_, {"MANY", "F" + std::to_string(i)}, ""), kOk);
  // A cluster holds 32 entries, and "." and ".." take two of them, so 40 files need 42 entries and
  // a second cluster. The files are empty and use no clusters, which leaves the directory's two as
  // the whole difference.
  EXPECT_EQ(volume_->FreeClusters(), freeBefore - 2);
  EXPECT_TRUE(FsckClean(image_));
  for (int i = 0; i < 40; ++i) ASSERT_EQ(volume_->Delete({"MANY", "F" + std::to_string(i)}), kOk);
  EXPECT_EQ(volume_->RemoveDirectory({"MANY"}), kOk);
  // Removing the directory must free its whole chain, not just the first cluster.
  EXPECT_EQ(volume_->FreeClusters(), freeBefore);
  EXPECT_TRUE(FsckClean(image_));
}

TEST_F(FatVolumeTest, NamesAreEightDotThreeInCapitals) {
  // The name is turned to capitals on the way in, so the listing shows it that way and either form
  // would name the same entry.
  ASSERT_EQ(PutFile(*volume_, {"lower.txt"}, "x"), kOk);
  EXPECT_EQ(GetFile(*volume_, {"LOWER.TXT"}), "x");
  EXPECT_EQ(Names({}), (std::vector<std::string>{"LOWER.TXT"}));
  File file;
  // Too long a name or extension, a blank, wildcards, a character DOS does not allow, nothing at
  // all, the dot names and a second dot: each is a path error, not a missing file.
  for (const char* bad : {"TOOLONGNAME.TXT", "A.TEXT", "A B", "A*", "A?.TXT", "A+B", "", ".", "..", "A.B.C"})
    EXPECT_EQ(volume_->Create({bad}, 0, kStamp, file), kPathNotFound) << bad;
  // Only a missing last part is "file not found". If an earlier part is missing, or is a file, the
  // path itself is wrong.
  EXPECT_EQ(volume_->Open({"MISSING"}, false, file), kFileNotFound);
  EXPECT_EQ(volume_->Open({"MISSING", "X"}, false, file), kPathNotFound);
  EXPECT_EQ(volume_->Open({"LOWER.TXT", "X"}, false, file), kPathNotFound);
  // A name starting with E5h is kept apart from a deleted entry.
  ASSERT_EQ(PutFile(*volume_, {"\xE5X.TXT"}, "e5"), kOk);
  EXPECT_EQ(GetFile(*volume_, {"\xE5X.TXT"}), "e5");
  EXPECT_EQ(Names({}), (std::vector<std::string>{"LOWER.TXT", "\xE5X.TXT"}));
}

TEST_F(FatVolumeTest, AReadOnlyImageIsWriteProtectedAndUnchanged) {
  ASSERT_EQ(PutFile(*volume_, {"KEEP.TXT"}, "keep"), kOk);
  // The writable volume is dropped before the bytes are taken, so that the comparison at the end
  // covers the read-only mount alone.
  volume_.reset();
  const std::string before = scratch_.Read("vol.img");
  const auto readOnly = Mounted(image_, true);
  ASSERT_TRUE(readOnly);
  EXPECT_TRUE(readOnly->ReadOnly());
  EXPECT_EQ(GetFile(*readOnly, {"KEEP.TXT"}), "keep");
  File file;
  EXPECT_EQ(readOnly->Create({"NEW.TXT"}, 0, kStamp, file), kWriteProtected);
  // Opening for writing is already refused; it does not wait for the first write.
  EXPECT_EQ(readOnly->Open({"KEEP.TXT"}, true, file), kWriteProtected);
  EXPECT_EQ(readOnly->Delete({"KEEP.TXT"}), kWriteProtected);
  EXPECT_EQ(readOnly->MakeDirectory({"D"}, kStamp), kWriteProtected);
  EXPECT_EQ(readOnly->Rename({"KEEP.TXT"}, {"K.TXT"}), kWriteProtected);
  EXPECT_EQ(scratch_.Read("vol.img"), before);
}

TEST_F(FatVolumeTest, AMissingImageIsNotReady) {
  std::unique_ptr<ImageDevice> device;
  EXPECT_EQ(ImageFile::Open(scratch_ / "missing.img", false, device), kNotReady);
  EXPECT_EQ(ImageFile::Open(scratch_.path(), false, device), kGeneralFailure);  // a directory
}

}  // namespace
}  // namespace fattest

namespace fattest {
namespace {

// A written file's entry reaches the image when its handle is closed: until then the
// requests answer its new size and date, while the image (as mtools reads it) holds the
// entry as it was; the data and the FAT that links it are already there.
TEST_F(FatVolumeTest, AWrittenFilesEntryReachesTheImageWhenItIsClosed) {
  ASSERT_EQ(PutFile(*volume_, {"OLD.TXT"}, "old"), kOk);
  File file;
  ASSERT_EQ(volume_->Open({"OLD.TXT"}, true, file), kOk);
  const std::string content(3000, 'n');
  std::size_t written = 0;
  ASSERT_EQ(volume_->Write(file, 0, content.data(), content.size(), written, kStamp), kOk);
  constexpr Stamp kLater{static_cast<std::uint16_t>((45 << 9) | (7 << 5) | 4), static_cast<std::uint16_t>(9 << 11)};
  ASSERT_EQ(volume_->SetDateTime(file, kLater), kOk);
  DirEntry entry;
  ASSERT_EQ(volume_->Stat({"OLD.TXT"}, entry), kOk);
  EXPECT_EQ(entry.size, 3000u);
  EXPECT_EQ(entry.date, kLater.date);
  std::vector<DirEntry> listed;
  ASSERT_EQ(volume_->List({}, listed), kOk);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].size, 3000u);
  EXPECT_EQ(RunTool("mtype", {"-i", image_, "::OLD.TXT"}).out, "nnn");  // the old entry: three bytes
  ASSERT_EQ(volume_->Close(file), kOk);
  EXPECT_EQ(RunTool("mtype", {"-i", image_, "::OLD.TXT"}).out, content);
  EXPECT_TRUE(FsckClean(image_));
  std::unique_ptr<Volume> again = Mounted(image_);
  ASSERT_TRUE(again);
  ASSERT_EQ(again->Stat({"OLD.TXT"}, entry), kOk);
  EXPECT_EQ(entry.size, 3000u);
  EXPECT_EQ(entry.date, kLater.date);
  EXPECT_EQ(entry.time, kLater.time);
}

// A file made under a new name is on the disk from its create, as DOS makes it: another
// program's change of the image before its close, and the volume read afresh for the next
// request (as the drive does when it sees the change), never make a close that succeeds
// leave no file. Files beside it stay as they are.
TEST_F(FatVolumeTest, ANewFileClosedWithoutErrorIsOnTheImageAfterAnOutsideChange) {
  ASSERT_EQ(PutFile(*volume_, {"OLD.TXT"}, "old"), kOk);
  File file;
  ASSERT_EQ(volume_->Create({"EMPTY.TXT"}, 0, kStamp, file), kOk);
  scratch_.Write("other.txt", "other");
  usleep(10000);  // a modification time of its own
  ASSERT_EQ(RunTool("mcopy", {"-i", image_, scratch_ / "other.txt", "::OTHER.TXT"}).status, 0);
  volume_->Retire();
  const int closed = volume_->Close(file);
  const std::string listing = RunTool("mdir", {"-b", "-i", image_, "::"}).out;
  if (closed == kOk) {
    EXPECT_NE(listing.find("::/EMPTY.TXT"), std::string::npos) << listing;
  }
  EXPECT_EQ(RunTool("mtype", {"-i", image_, "::OTHER.TXT"}).out, "other");
  EXPECT_EQ(RunTool("mtype", {"-i", image_, "::OLD.TXT"}).out, "old");
  EXPECT_TRUE(FsckClean(image_));
}

// While a new file is open in a subdirectory, another program removes that directory (it
// may, if the image shows it empty) and writes a file of zeros that takes its cluster. The
// close writes nothing into that file: whatever the close answers, the other program's
// file reads back as it wrote it.
TEST_F(FatVolumeTest, ACloseAfterAnOutsideChangeWritesNothingIntoAnotherProgramsFile) {
  ASSERT_EQ(volume_->MakeDirectory({"SUB"}, kStamp), kOk);
  File file;
  ASSERT_EQ(volume_->Create({"SUB", "MINE.TXT"}, 0, kStamp, file), kOk);
  std::size_t written = 0;
  ASSERT_EQ(volume_->Write(file, 0, "mine", 4, written, kStamp), kOk);
  const std::string zeros(1024, '\0');  // one cluster
  scratch_.Write("zeros.bin", zeros);
  usleep(10000);  // a modification time of its own
  RunTool("mrd", {"-i", image_, "::SUB"});
  ASSERT_EQ(RunTool("mcopy", {"-i", image_, scratch_ / "zeros.bin", "::ZEROS.BIN"}).status, 0);
  volume_->Close(file);
  const std::string back = RunTool("mtype", {"-i", image_, "::ZEROS.BIN"}).out;
  EXPECT_EQ(back.size(), zeros.size());
  EXPECT_EQ(back.find_first_not_of('\0'), std::string::npos) << "written over: " << back.substr(0, 11);
}

TEST_F(FatVolumeTest, ChangesByOtherProgramsAreNoticedButOwnOnesAreNot) {
  // The device belongs to the volume, so the reference is good only while volume_ is mounted.
  ImageDevice& device = volume_->device();
  EXPECT_FALSE(device.ChangedOutside());
  ASSERT_EQ(PutFile(*volume_, {"OWN.TXT"}, "own"), kOk);
  EXPECT_FALSE(device.ChangedOutside());
  scratch_.Write("other.txt", "other");
  usleep(10000);  // a modification time of its own
  ASSERT_EQ(RunTool("mcopy", {"-i", image_, scratch_ / "other.txt", "::OTHER.TXT"}).status, 0);
  EXPECT_TRUE(device.ChangedOutside());
  // Asking takes note of the new state, so one change is reported a single time and the caller
  // must act on that answer.
  EXPECT_FALSE(device.ChangedOutside());  // once
  // Another image moved into its place.
  const std::string replacement = Formatted("new.img", "360K");
  // rename puts a different file under the same path. The file first opened was not written to, so
  // the check has to look at what the path names now.
  ASSERT_EQ(rename(replacement.c_str(), image_.c_str()), 0);
  EXPECT_TRUE(device.ChangedOutside());
}

}  // namespace
}  // namespace fattest

namespace fattest {
namespace {

TEST_F(FatVolumeTest, EntriesKeepTheirPlaceAndTakeNewDates) {
  ASSERT_EQ(volume_->MakeDirectory({"D"}, kStamp), kOk);
  ASSERT_EQ(PutFile(*volume_, {"D", "F.TXT"}, "f"), kOk);
  // 4 July 2025, 09:00:00: 45 years after 1980, month 7, day 4, and 9 in the five hour bits.
  constexpr Stamp kLater{static_cast<std::uint16_t>((45 << 9) | (7 << 5) | 4), static_cast<std::uint16_t>(9 << 11)};
  ASSERT_EQ(volume_->SetEntryDateTime({"D"}, kLater), kOk);
  EXPECT_EQ(volume_->SetEntryDateTime({}, kLater), kOk);  // the root has no entry
  DirEntry entry;
  ASSERT_EQ(volume_->Stat({"D"}, entry), kOk);
  EXPECT_EQ(entry.date, kLater.date);
  EXPECT_EQ(entry.time, kLater.time);
  EXPECT_TRUE(entry.IsDirectory());
  // root starts at 1 so that the 0 expected below can only come from Locate.
  std::uint64_t file = 0, again = 0, directory = 0, root = 1;
  ASSERT_EQ(volume_->Locate({"D", "F.TXT"}, file), kOk);
  // Locate tells entries apart by their place, whatever the case of the name: the two spellings
  // agree, the directory differs, and the root gives 0 because it has no entry.
  ASSERT_EQ(volume_->Locate({"d", "f.txt"}, again), kOk);
  ASSERT_EQ(volume_->Locate({"D"}, directory), kOk);
  ASSERT_EQ(volume_->Locate({}, root), kOk);
  EXPECT_EQ(file, again);
  EXPECT_NE(file, directory);
  EXPECT_EQ(root, 0u);
  EXPECT_EQ(volume_->Locate({"NONE"}, file), kFileNotFound);
  EXPECT_TRUE(FsckClean(image_));
}

}  // namespace
}  // namespace fattest
