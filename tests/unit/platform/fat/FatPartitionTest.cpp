// Hard-disk images: partitions made by sfdisk and mkfs.fat, found and mounted by the driver,
// written and read back by mtools at the partition's offset, checked by fsck.fat; the drive
// letters DOS gave them; superfloppies; damaged tables.

#include <chrono>
#include <functional>
#include <thread>
#include <fstream>
#include <regex>
#include <sstream>

#include "DiskImages.h"
#include "platform/drives/DriveMap.h"
#include "platform/drives/DriveOptions.h"
#include "platform/drives/image/ImageDriveMedium.h"

namespace fattest {
namespace {

namespace drives = platform::drives;

// Counted in 512-byte sectors, so the partition begins 1 MiB into the image; byte offsets below
// are written as kFirst * 512.
constexpr std::uint64_t kFirst = 2048;  // where sfdisk puts the first partition

struct Listed {
  int number;
  std::uint64_t start, sectors;
  unsigned type;
};

// The partitions as sfdisk -d lists them: "disk.img5 : start= 208896, size= 204800, type=6".
std::vector<Listed> SfdiskDump(const std::string& disk) {
  // The path goes to the shell inside single quotes, so it must not hold a quote itself.
  const auto dump = Shell("sfdisk -d '" + disk + "'");
  EXPECT_EQ(dump.status, 0) << dump.err;
  std::vector<Listed> listed;
  // The partition number is read off the end of the device name, so the image's name must end in
  // .img. The type is matched as hex digits, since sfdisk writes 0Eh as "e" and 83h as "83".
  const std::regex line(R"(\.img(\d+) : start= *(\d+), size= *(\d+), type=([0-9a-f]+))");
  // The dump's header lines do not match the pattern and are passed over.
  for (std::sregex_iterator it(dump.out.begin(), dump.out.end(), line), end; it != end; ++it)
    listed.push_back({std::stoi((*it)[1]), std::stoull((*it)[2]), std::stoull((*it)[3]),
                      static_cast<unsigned>(std::stoul((*it)[4], nullptr, 16))});
  return listed;
}

// Reads the table through a device that lives only for this call. If the image does not open, the
// caller gets a default table and a recorded test failure, not a crash.
PartitionTable TableOf(const std::string& disk) {
  std::unique_ptr<ImageDevice> device;
  EXPECT_EQ(ImageFile::Open(disk, true, device), kOk);
  PartitionTable table;
  if (device) {
    EXPECT_EQ(ReadPartitionTable(*device, table), kOk);
  }
  return table;
}

std::string Pattern(std::size_t size, int seed) {
  std::string data(size, '\0');
  // 31 * 256 is 0 modulo 256, so without i / 511 the bytes would repeat every 256 and two
  // exchanged sectors would look alike. With it neighbouring sectors differ: for seed 1, byte 0 is
  // 7 and byte 512 is 8. The seed shifts the whole pattern, so files with different seeds can be
  // told apart.
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 31 + seed * 7 + i / 511) & 0xFF);
  return data;
}

class FatPartitionTest : public DiskImageTest {};

TEST_F(FatPartitionTest, AFortyMegabyteDiskWithOneFat16Partition) {
  const std::string disk = Disk("forty.img", 40, "start=2048, type=6\n");
  // A MiB is 2048 sectors. The script gives no size, so the partition runs to the end of the disk:
  // 81920 - 2048 = 79872 sectors.
  const std::uint64_t sectors = 40 * 2048 - kFirst;
  Mkfs(disk, kFirst, sectors);
  // A file put there by mtools, dated, for the way back.
  scratch_.Write("HOST.TXT", Pattern(70000, 1));
  ASSERT_EQ(Shell("touch -d '1994-06-15 08:30:00' '" + (scratch_ / "HOST.TXT") + "'").status, 0);
  // With -m mcopy keeps the file's modification time; without it the entry would carry the time of
  // the copy and the date checks below would fail.
  ASSERT_EQ(RunTool("mcopy", {"-m", "-i", AtOffset(disk, kFirst), scratch_ / "HOST.TXT", "::HOST.TXT"}).status, 0);
  // Taken after mkfs.fat and mcopy but before the driver mounts anything, so a difference at the
  // end of the test can only come from the driver's own writes.
  const std::string tableBefore = scratch_.Read("forty.img").substr(0, kFirst * 512);

  drives::ImageMedium byDefault(disk, false), first(disk, false, 1);
  std::shared_ptr<Volume> volume = Mount(byDefault);
  ASSERT_TRUE(volume);
  EXPECT_TRUE(byDefault.FixedDisk());
  EXPECT_EQ(byDefault.Format(), nullptr);  // no diskette capacity
  // The pointers are compared, not the contents: a medium that names partition 1 and one that
  // leaves the choice open must share a single Volume object.
  EXPECT_EQ(Mount(first), volume);         // the same partition, the same volume
  EXPECT_EQ(volume->layout().fatBits, 16);
  // The BPB's hidden sectors are those in front of the partition, so they must equal its start.
  EXPECT_EQ(volume->layout().bpb.hiddenSectors, kFirst);

  DirEntry host;
  ASSERT_EQ(volume->Stat({"HOST.TXT"}, host), kOk);
  EXPECT_EQ(GetFile(*volume, {"HOST.TXT"}), Pattern(70000, 1));
  // A FAT date packs year - 1980, month and day into 7, 4 and 5 bits: 1994-06-15 gives 14, 6 and
  // 15. The time below packs hours, minutes and two-second units: 8, 30 and 0.
  EXPECT_EQ(host.date, (14 << 9) | (6 << 5) | 15);
  EXPECT_EQ(host.time, (8 << 11) | (30 << 5));

  ASSERT_EQ(volume->MakeDirectory({"SUB"}, kStamp), kOk);
  ASSERT_EQ(PutFile(*volume, {"SUB", "OURS.DAT"}, Pattern(100000, 2)), kOk);
  const auto listing = RunTool("mdir", {"-i", AtOffset(disk, kFirst), "::SUB"});
  // mtools must show the size in bytes and the date and time that kStamp put into the entry.
  EXPECT_NE(listing.out.find("OURS     DAT    100000 2024-03-01  12:34"), std::string::npos) << listing.out;
  ASSERT_EQ(RunTool("mcopy", {"-i", AtOffset(disk, kFirst), "::SUB/OURS.DAT", scratch_ / "back.dat"}).status, 0);
  EXPECT_EQ(scratch_.Read("back.dat"), Pattern(100000, 2));
  EXPECT_TRUE(PartitionClean(disk, kFirst, sectors));
  EXPECT_EQ(scratch_.Read("forty.img").substr(0, kFirst * 512), tableBefore);  // the table and the gap untouched
}

TEST_F(FatPartitionTest, APrimaryAndTwoLogicalDrivesAreNumberedAndLetteredAsDosDid) {
  // The extended partition runs from 206848 to the end of the disk, and the last two entries start
  // inside it, so they are logical drives and numbered from 5. Each leaves 2048 sectors before it
  // for its own boot record: the first ends at 208896 + 204800 = 413696 and the second starts at
  // 415744.
  const std::string disk = Disk("five.img", 500,
                                "start=2048, size=204800, type=6\n"
                                "start=206848, type=5\n"
                                "start=208896, size=204800, type=6\n"
                                "start=415744, type=e\n");
  const std::vector<Listed> listed = SfdiskDump(disk);
  ASSERT_EQ(listed.size(), 4u);
  const PartitionTable table = TableOf(disk);
  ASSERT_TRUE(table.present);
  EXPECT_TRUE(table.faults.empty());
  // Counts the entries of sfdisk's list that hold data, here 3 of 4. The comparison after the loop
  // then shows that the driver's table has no further entry, such as one for the extended
  // partition.
  std::size_t data = 0;
  for (const Listed& expected : listed) {
    if (expected.type == 5) continue;  // the extended partition holds the logical drives
    ++data;
    const Partition* found = table.Find(expected.number);
    ASSERT_NE(found, nullptr) << expected.number;
    EXPECT_EQ(found->start, expected.start) << expected.number;
    EXPECT_EQ(found->sectors, expected.sectors) << expected.number;
    EXPECT_EQ(found->type, expected.type) << expected.number;
    EXPECT_TRUE(found->fault.empty()) << found->fault;
    Mkfs(disk, expected.start, expected.sectors);
  }
  EXPECT_EQ(table.partitions.size(), data);

  std::vector<drives::DriveMapping> letters;
  // An empty string means success; otherwise the text is the message for the user, as the options
  // test below checks.
  ASSERT_EQ(drives::DiskDriveMappings({disk}, false, letters), "");
  ASSERT_EQ(letters.size(), 3u);
  // Drives count from 0 for A:, so 2 is C:.
  const int expectedLetters[][2] = {{2, 1}, {3, 5}, {4, 6}};  // C: 1, D: 5, E: 6
  for (std::size_t i = 0; i < letters.size(); ++i) {
    EXPECT_EQ(letters[i].drive, expectedLetters[i][0]);
    EXPECT_EQ(letters[i].partition, expectedLetters[i][1]);
  }

  // One file in each drive, each through its own volume over the one image: each shows in
  // its partition only, and each partition stays clean.
  drives::ConfigureDrives(letters);
  for (const auto& [letter, number] : expectedLetters) {
    // The drive keeps ownership of its medium. The cast gives null if the drive was set up with
    // another kind of medium, hence the check before the first use.
    auto* medium = dynamic_cast<drives::ImageDriveMedium*>(drives::DriveAt(letter).medium.get());
    ASSERT_NE(medium, nullptr);
    EXPECT_TRUE(drives::DriveAt(letter).fixedDisk);
    EXPECT_EQ(drives::DriveAt(letter).format, nullptr);
    // File work is done between BeginRequest and EndRequest, and the file is closed before the
    // request ends.
    ASSERT_EQ(medium->BeginRequest(), kOk) << medium->Problem();
    std::unique_ptr<drives::OpenedFile> file;
    ASSERT_EQ(medium->Create({"DRIVE" + std::to_string(letter) + ".TXT"}, 0, file), kOk);
    std::size_t written = 0;
    // Both length and seed depend on the drive, so data that landed in the wrong partition cannot
    // pass: C: gets 20002 bytes with seed 2, D: 20003 with seed 3.
    const std::string text = Pattern(20000 + letter, letter);
    ASSERT_EQ(file->Write(text.data(), text.size(), written), kOk);
    ASSERT_EQ(file->Close(), kOk);
    medium->EndRequest();
  }
  EXPECT_TRUE(drives::DriveProblems().empty());
  for (const auto& [letter, number] : expectedLetters) {
    // Find can return null; the loop over sfdisk's list has already asserted that the partitions
    // it names are found.
    const Partition& partition = *table.Find(number);
    // With -b mdir prints bare paths, one to a line, so comparing the whole output also shows that
    // no other drive's file is there.
    const auto listing = RunTool("mdir", {"-b", "-i", AtOffset(disk, partition.start), "::"});
    EXPECT_EQ(listing.out, "::/DRIVE" + std::to_string(letter) + ".TXT\n") << number;
    // All three drives copy to the same back.txt, and -n lets mcopy overwrite it without asking.
    ASSERT_EQ(RunTool("mcopy", {"-n", "-i", AtOffset(disk, partition.start), "::DRIVE" + std::to_string(letter) + ".TXT",
                                scratch_ / "back.txt"})
                  .status,
              0);
    EXPECT_EQ(scratch_.Read("back.txt"), Pattern(20000 + letter, letter));
    EXPECT_TRUE(PartitionClean(disk, partition.start, partition.sectors)) << number;
  }
  // The drive table is shared by the whole process, so it is emptied before the test goes on.
  drives::ConfigureDrives({});

  // Two disks: the first primary partition of each, then the logical drives, then the rest.
  const std::string second = Disk("second.img", 64, "start=2048, size=40960, type=6\nstart=43008, type=4\n");
  letters.clear();
  ASSERT_EQ(drives::DiskDriveMappings({disk, second}, false, letters), "");
  std::vector<std::pair<std::string, int>> order;
  for (const auto& mapping : letters) order.emplace_back(mapping.directory, mapping.partition);
  // The letters run on without a gap: C: and D: are the primaries of the two disks, E: and F: the
  // logical drives of the first, G: the second primary of the other disk.
  const std::vector<std::pair<std::string, int>> dosOrder = {{disk, 1}, {second, 1}, {disk, 5}, {disk, 6}, {second, 2}};
  EXPECT_EQ(order, dosOrder);
  for (std::size_t i = 0; i < letters.size(); ++i) EXPECT_EQ(letters[i].drive, 2 + static_cast<int>(i));
}

TEST_F(FatPartitionTest, ATwoGigabytePartitionWithThirtyTwoKilobyteClusters) {
  // 2047 * 2048 sectors, which is the disk of 4194304 less the first 2048. At 64 sectors a cluster
  // this makes fewer than 65504 clusters, which FAT16 can number; at 32 there would be about twice
  // as many, too many for it.
  const std::uint64_t sectors = 4192256;  // 2,047 MiB
  const std::string disk = Disk("two-gb.img", 2048, "start=2048, size=4192256, type=6\n");
  Mkfs(disk, kFirst, sectors, {"-s", "64"});
  drives::ImageMedium medium(disk, false);
  std::shared_ptr<Volume> volume = Mount(medium);
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->ClusterBytes(), 32768u);
  // The 32-bit sector count, as mtools reads it.
  const auto info = RunTool("minfo", {"-i", AtOffset(disk, kFirst), "::"});
  std::smatch big;
  ASSERT_TRUE(std::regex_search(info.out, big, std::regex(R"(big size: (\d+) sectors)"))) << info.out;
  EXPECT_EQ(volume->layout().bpb.totalSectors, std::stoul(big[1]));
  // More than 16 bits can hold, so the count can only have come from the BPB's 32-bit field.
  EXPECT_GT(volume->layout().bpb.totalSectors, 0xFFFFu);

  ASSERT_EQ(PutFile(*volume, {"BIG.DAT"}, Pattern(300000, 3)), kOk);
  // fsck's count of clusters and of the ones in use (BIG.DAT: 10 of 32 KiB).
  ASSERT_TRUE(CopyOut(disk, kFirst * 512, sectors * 512, scratch_ / "p.img"));
  EXPECT_TRUE(FsckClean(scratch_ / "p.img"));
  const auto report = RunTool("fsck.fat", {"-n", scratch_ / "p.img"});
  std::smatch counts;
  ASSERT_TRUE(std::regex_search(report.out, counts, std::regex(R"((\d+)/(\d+) clusters)"))) << report.out;
  // 300000 / 32768 is a little over 9, so the file takes 10 clusters. The root directory of a
  // FAT16 volume lies outside the cluster area and adds none.
  EXPECT_EQ(std::stoul(counts[1]), 10u);
  EXPECT_EQ(std::stoul(counts[2]), volume->TotalClusters());
  EXPECT_EQ(volume->FreeClusters(), volume->TotalClusters() - 10);
  ASSERT_EQ(RunTool("mcopy", {"-n", "-i", AtOffset(disk, kFirst), "::BIG.DAT", scratch_ / "big.back"}).status, 0);
  EXPECT_EQ(scratch_.Read("big.back"), Pattern(300000, 3));
}

TEST_F(FatPartitionTest, ASuperfloppyIsOneVolumeWithoutPartitions) {
  const std::string disk = scratch_ / "super.img";
  // With -C mkfs.fat makes the file itself; the size is in blocks of 1 KiB, so 40 MiB.
  const auto made = RunTool("mkfs.fat", {"-F", "16", "-C", disk, "40960"});
  ASSERT_EQ(made.status, 0) << made.err;
  // A FAT boot sector ends in the same 55h AAh signature as a partition table's sector, so the
  // signature alone must not be taken as proof of a table.
  EXPECT_FALSE(TableOf(disk).present);
  drives::ImageMedium whole(disk, false), partition(disk, false, 1);
  std::shared_ptr<Volume> volume = Mount(whole);
  ASSERT_TRUE(volume);
  // The size does not decide this: 40 MiB without a partition table still does not count as a
  // fixed disk.
  EXPECT_FALSE(whole.FixedDisk());
  ASSERT_EQ(PutFile(*volume, {"FILE.TXT"}, "super"), kOk);
  EXPECT_EQ(RunTool("mtype", {"-i", disk, "::FILE.TXT"}).out, "super");
  EXPECT_TRUE(FsckClean(disk));
  // The second argument is the result the mount is expected to give; the reason can be read from
  // the medium afterwards.
  Mount(partition, kGeneralFailure);
  EXPECT_EQ(partition.Problem(), "super.img holds no partition table, so no partition 1");

  std::vector<drives::DriveMapping> letters;
  ASSERT_EQ(drives::DiskDriveMappings({disk}, false, letters), "");
  ASSERT_EQ(letters.size(), 1u);
  EXPECT_EQ(letters[0].drive, 2);
  // Partition 0 stands for no particular partition, here the whole image, and the drive still gets
  // C:.
  EXPECT_EQ(letters[0].partition, 0);
}

// Damage in the table: each found, told in one line, and the drive a general failure; no
// hang (a loop in the chain ends the chain).
TEST_F(FatPartitionTest, DamagedTablesAreToldAndTheirDrivesFailGenerally) {
  const std::string made = Disk("made.img", 32,
                                "start=2048, size=8192, type=6\n"
                                "start=10240, type=5\n"
                                "start=12288, size=8192, type=6\n"
                                "start=22528, size=8192, type=6\n");
  // Only partition 5 is formatted, because the two cases that expect a mount both use it. One
  // sector a cluster keeps the count near 8192; with two it would fall below 4085, where FAT16
  // begins.
  Mkfs(made, 12288, 8192, {"-s", "1"});
  const std::string pristine = scratch_.Read("made.img");
  // The table starts at byte 446 and its entries are 16 bytes long, with the type at +4, the start
  // at +8 and the sector count at +12. The second entry is a primary partition in sector 0, but
  // the link to the next record in a logical drive's boot record.
  constexpr std::size_t kEntries = 0x1BE, kNext = kEntries + 16;
  constexpr std::uint64_t kExtended = 10240;  // and its first boot record
  auto get32 = [](const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // The numbers are little-endian, so the highest byte is taken first. The cast to an unsigned
    // byte keeps values from 80h up from being sign-extended over the others.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
  };
  auto put32 = [](std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  };
  // The second boot record, as sfdisk placed it (counted from the extended partition).
  const std::uint32_t second = get32(pristine, kExtended * 512 + kNext + 8);
  const std::size_t secondAt = (kExtended + second) * 512;
  struct Damage {
    const char* what;
    std::function<void(std::string&)> damage;
    int partition;        // the drive's partition
    std::string problem;  // what the start says about the drive ("": it mounts)
    std::string fault;    // the table's own fault, if any
  };
  // The numbers in the messages follow from the damage. 2048 + 200000 = 202048 is past the 65536
  // sectors of the image; 2048 + 12000 = 14048 reaches into partition 5 at 12288; a link of 900000
  // counts from the extended partition and gives 910240, while a link of 0 leads back to 10240
  // itself.
  const Damage cases[] = {
      {"a partition of another kind", [&](std::string& d) { d[kEntries + 4] = static_cast<char>(0x83); }, 1,
       "partition 1 of disk.img is of type 83h, not a FAT partition", ""},
      {"a partition past the end", [&](std::string& d) { put32(d, kEntries + 12, 200000); }, 1,
       "partition 1 of disk.img cannot be used: partition 1 ends past the end of the image (sector 202048 of 65536)",
       ""},
      {"a primary overlapping a logical drive", [&](std::string& d) { put32(d, kEntries + 12, 12000); }, 1,
       "partition 1 of disk.img cannot be used: partitions 1 and 5 overlap", ""},
      {"two primaries overlapping",
       [&](std::string& d) {
         d[kEntries + 16 + 4] = 0x06;  // the extended entry turned into a FAT one over the first
         // Sector 4096 lies inside partition 1, which covers 2048 to 10239. The length stays
         // 55296, so the entry ends at 59392, still within the image, and the overlap is the only
         // fault.
         put32(d, kEntries + 16 + 8, 4096);
       },
       2, "partition 2 of disk.img cannot be used: partitions 1 and 2 overlap", ""},
      {"a chain that loops back to its start", [&](std::string& d) { put32(d, kExtended * 512 + kNext + 8, 0); }, 6,
       "disk.img has no partition 6; the chain of logical drives loops back to sector 10240",
       "the chain of logical drives loops back to sector 10240"},
      {"a chain whose last record names itself",
       [&](std::string& d) {
         // The second record is the last, so its link is filled in here with a type, a start and a
         // length, the start being the record itself. Partition 5 comes earlier in the chain and
         // stays usable: the drive mounts and only the table's fault is told.
         d[secondAt + kNext + 4] = 0x05;
         put32(d, secondAt + kNext + 8, second);
         put32(d, secondAt + kNext + 12, 2048);
       },
       5, "", "the chain of logical drives loops back to sector " + std::to_string(kExtended + second)},
      {"a chain that leaves its partition", [&](std::string& d) { put32(d, kExtended * 512 + kNext + 8, 900000); }, 5,
       "", "the chain of logical drives leaves the extended partition at sector 910240"},
      {"no primary FAT partition", [&](std::string& d) { d[kEntries + 4] = 0x07; }, 0,
       "disk.img has no primary FAT partition (types 01h, 04h, 06h, 0Eh)", ""},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh copy, so damage does not add up from one to the next.
    std::string bytes = pristine;
    c.damage(bytes);
    scratch_.Write("disk.img", bytes);
    const std::string disk = scratch_ / "disk.img";
    const PartitionTable table = TableOf(disk);
    EXPECT_EQ(table.faults, c.fault.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.fault});

    // Drive 3 is D:, which is why the expected problem below begins with "D: ".
    drives::DriveMapping mapping(3, disk, false, {});
    mapping.partition = c.partition;
    drives::ConfigureDrives({mapping});
    auto* medium = dynamic_cast<drives::ImageDriveMedium*>(drives::DriveAt(3).medium.get());
    ASSERT_NE(medium, nullptr);
    EXPECT_TRUE(drives::DriveAt(3).fixedDisk);
    EXPECT_EQ(medium->BeginRequest(), c.problem.empty() ? kOk : kGeneralFailure);
    // The request is ended even when BeginRequest failed.
    medium->EndRequest();
    // The drive's problem comes first, then the table's fault under the image's full path. A loop
    // that also costs the drive its partition is therefore told twice, once in each form.
    std::vector<std::string> told;
    if (!c.problem.empty()) told.push_back("D: " + c.problem);
    if (!c.fault.empty()) told.push_back(disk + ": " + c.fault);
    EXPECT_EQ(drives::DriveProblems(), told);
    drives::ConfigureDrives({});
  }
}

// Another program writes the image right after our last write, with no look of ours between:
// the next request reads the volume afresh instead of taking that change for its own.
TEST_F(FatPartitionTest, AnOutsideWriteRightAfterOursIsSeen) {
  const std::string image = Formatted("shared.img");
  drives::ImageMedium medium(image, false);
  std::shared_ptr<Volume> volume = Mount(medium);
  ASSERT_TRUE(volume);
  ASSERT_EQ(PutFile(*volume, {"OURS.TXT"}, Pattern(5000, 4)), kOk);
  volume.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(15));  // past the clock tick of our write
  scratch_.Write("THEIRS.TXT", Pattern(20000, 5));
  ASSERT_EQ(RunTool("mcopy", {"-i", image, scratch_ / "THEIRS.TXT", "::THEIRS.TXT"}).status, 0);
  // The medium is the same object as before, so it has to notice by itself that the file has
  // changed.
  volume = Mount(medium);
  ASSERT_TRUE(volume);
  // This write is the real proof: a volume still going by its old FAT would take clusters that
  // mcopy has given to THEIRS.TXT, and the two checks after it would show the damage.
  ASSERT_EQ(PutFile(*volume, {"MORE.TXT"}, Pattern(30000, 6)), kOk);
  EXPECT_EQ(RunTool("mtype", {"-i", image, "::THEIRS.TXT"}).out, Pattern(20000, 5));
  EXPECT_TRUE(FsckClean(image));
}

// Another program writes the second partition while a file is open there; the change is
// first seen by a look through the first partition's drive. The open file's next write was
// worked out on the second partition's FAT as it was, and is refused: their file stays whole.
// So is the first write of a new file whose root entry still waits for it (their file may
// hold that slot now): nothing of ours is written then, and the partition stays clean.
TEST_F(FatPartitionTest, AChangeSeenThroughOnePartitionRefusesTheWritesOfAnother) {
  for (const bool writtenBefore : {true, false}) {
    SCOPED_TRACE(writtenBefore ? "an open file written before" : "a new file not written yet");
    const std::string disk = Disk("two.img", 64, "start=2048, size=40960, type=6\nstart=43008, type=6\n");
    Mkfs(disk, 2048, 40960);
    Mkfs(disk, 43008, 88064);
    drives::ImageMedium first(disk, false, 1), second(disk, false, 2);
    std::shared_ptr<Volume> c = Mount(first), d = Mount(second);
    ASSERT_TRUE(c && d);
    File ours;
    ASSERT_EQ(d->Create({"OURS.TXT"}, 0, kStamp, ours), kOk);
    std::size_t written = 0;
    const std::string mine = Pattern(6000, 8);
    const std::size_t before = writtenBefore ? 3000 : 0;
    if (writtenBefore) {
      ASSERT_EQ(d->Write(ours, 0, mine.data(), before, written, kStamp), kOk);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    scratch_.Write("THEIRS.TXT", Pattern(20000, 9));
    ASSERT_EQ(RunTool("mcopy", {"-i", AtOffset(disk, 43008), scratch_ / "THEIRS.TXT", "::THEIRS.TXT"}).status, 0);
    std::shared_ptr<Volume> again = Mount(first);  // the look that sees the change
    ASSERT_TRUE(again);
    EXPECT_EQ(d->Write(ours, before, mine.data() + before, 3000, written, kStamp), kInvalidDiskChange);
    EXPECT_EQ(written, 0u);
    d->Close(ours);
    EXPECT_EQ(RunTool("mtype", {"-i", AtOffset(disk, 43008), "::THEIRS.TXT"}).out, Pattern(20000, 9));
    if (!writtenBefore) {
      EXPECT_TRUE(PartitionClean(disk, 43008, 88064));
    }
  }
}

TEST_F(FatPartitionTest, PartitionOptionsAreReadAndWrittenBack) {
  const std::string disk = Disk("opt.img", 16, "start=2048, type=6\n");
  drives::DriveMapping mapping;
  // The image has only partition 1, yet 5 is accepted: parsing does not look into the table.
  // Options may come in another order than the one they are written back in, where ro precedes
  // partition.
  ASSERT_EQ(platform::ParseDriveMapping("D=" + disk + ",partition=5,ro", {}, mapping), "");
  EXPECT_EQ(mapping.partition, 5);
  EXPECT_TRUE(mapping.readOnly);
  EXPECT_EQ(platform::FormatDriveMapping(mapping), "D=" + disk + ",ro,partition=5");
  drives::DriveMapping back;
  ASSERT_EQ(platform::ParseDriveMapping(platform::FormatDriveMapping(mapping), {}, back), "");
  EXPECT_EQ(back.partition, 5);
  // Partitions count from 1, the number must be there and be a number, and a partition cannot be
  // combined with a diskette size.
  for (const char* wrong : {",partition=0", ",partition=x", ",partition=", ",partition=1,size=1.44M"}) {
    SCOPED_TRACE(wrong);
    EXPECT_NE(platform::ParseDriveMapping("D=" + disk + wrong, {}, mapping), "");
  }
  // Two images joined by | on one drive cannot take a partition number either.
  EXPECT_NE(platform::ParseDriveMapping("A=" + disk + "|" + disk + ",partition=1", {}, mapping), "");
  std::vector<drives::DriveMapping> none;
  EXPECT_EQ(drives::DiskDriveMappings({scratch_ / "missing.img"}, false, none), "--disk " + (scratch_ / "missing.img") + ": no such file");
  const std::string linux = Disk("linux.img", 16, "start=2048, type=83\n");
  EXPECT_EQ(drives::DiskDriveMappings({linux}, false, none),
            "--disk " + linux + ": holds no FAT partition (types 01h, 04h, 06h, 0Eh)");
  // The failed calls must leave the caller's list as it was.
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace fattest
