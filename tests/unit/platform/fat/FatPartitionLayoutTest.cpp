// Partition tables written by hand, byte by byte at known sectors, on a small disk: which
// partitions become drives and which are refused, and that what the drives write stays in
// their own partitions (the table's sectors and the other partitions untouched). sfdisk
// reads each table too, as the outside view of where the partitions lie.

#include <map>
#include <regex>

#include "DiskImages.h"
#include "FatExercise.h"
#include "platform/drives/DriveMap.h"
#include "platform/drives/image/ImageDriveMedium.h"

namespace fattest {
namespace {

namespace drives = platform::drives;

constexpr std::uint64_t kDiskSectors = 16384;  // 8 MiB
constexpr std::uint64_t kTableSectors[] = {0, 4096, 8192};  // the MBR and the two boot records

struct Entry {
  std::uint64_t record;  // the sector of the boot record
  int index;             // 0-3
  std::uint8_t type;
  std::uint32_t start, sectors;
};

// The layout every case starts from, DOS's own kind with its liberties: the primary entries
// out of order (1 at the end of the disk, ending at its last sector; 4 at its start), an
// unused entry, gaps before the extended partition and after each logical drive.
//   1: 12288-16383   extended: 4096-12287   4: 63-2047
//   boot record 4096 -> 5: 4159-6143, next 8192;   boot record 8192 -> 6: 8255-10239
const std::vector<Entry> kSound = {
    {0, 0, 0x06, 12288, 4096},  {0, 2, 0x05, 4096, 8192}, {0, 3, 0x04, 63, 1985},
    {4096, 0, 0x06, 63, 1985}, {4096, 1, 0x05, 4096, 4096}, {8192, 0, 0x06, 63, 1985},
};

// sfdisk -d: "disk.img5 : start=        4159, size=        1985, type=6".
struct Listed {
  std::uint64_t start, sectors;
  unsigned type;
  bool operator==(const Listed&) const = default;
};
std::map<int, Listed> SfdiskListing(const std::string& disk) {
  const auto dump = Shell("sfdisk -d '" + disk + "' 2>/dev/null");
  std::map<int, Listed> listed;
  const std::regex line(R"(\.img(\d+) : start= *(\d+), size= *(\d+), type=([0-9a-f]+))");
  for (std::sregex_iterator it(dump.out.begin(), dump.out.end(), line), end; it != end; ++it)
    listed[std::stoi((*it)[1])] = {std::stoull((*it)[2]), std::stoull((*it)[3]),
                                   static_cast<unsigned>(std::stoul((*it)[4], nullptr, 16))};
  return listed;
}

struct Expected {
  int number;
  std::uint64_t start, sectors;
  std::string fault;  // "": a drive
};

struct LayoutCase {
  const char* what;
  std::vector<Entry> changes;      // over kSound (an entry of the same record and index replaced)
  std::vector<Expected> expected;  // the partitions found, in the table's order
  std::string chainFault;
  std::vector<int> letters;  // the partitions lettered from C:, in DOS's order
};

const Expected& ExpectedOf(const LayoutCase& c, int number) {
  for (const Expected& e : c.expected)
    if (e.number == number) return e;
  static const Expected kNone{};
  ADD_FAILURE() << "partition " << number << " is not expected";
  return kNone;
}

class FatPartitionLayoutTest : public DiskImageTest {
 protected:
  // The disk of a case: a FAT12 file system made in each FAT partition that lies on the disk
  // (hidden sectors its start), then the boot records written over whatever is there.
  std::string MakeDisk(const std::vector<Entry>& entries, const std::vector<Expected>& partitions) {
    const std::string path = scratch_ / "disk.img";
    SparseFile(path, kDiskSectors / 2048);
    for (const Expected& p : partitions) {
      if (p.start + p.sectors > kDiskSectors) continue;
      const auto made = RunTool("mkfs.fat", {"-F", "12", "--offset", std::to_string(p.start), "-h",
                                             std::to_string(p.start), path, std::to_string(p.sectors / 2)});
      EXPECT_EQ(made.status, 0) << made.err;
    }
    std::string bytes = scratch_.Read("disk.img");
    for (const Entry& e : entries)
      PutTableEntry(reinterpret_cast<std::uint8_t*>(bytes.data()), e.record, e.index, e.type, e.start, e.sectors);
    scratch_.Write("disk.img", bytes);
    return path;
  }
};

std::vector<Entry> Changed(std::vector<Entry> entries, const std::vector<Entry>& changes) {
  for (const Entry& change : changes) {
    bool replaced = false;
    for (Entry& e : entries)
      if (e.record == change.record && e.index == change.index) e = change, replaced = true;
    if (!replaced) entries.push_back(change);
  }
  return entries;
}

TEST_F(FatPartitionLayoutTest, PartitionsOverTheTableOrEachOtherAreRefusedAndTheOthersStayDrives) {
  const Expected p1{1, 12288, 4096, ""}, p4{4, 63, 1985, ""}, p5{5, 4159, 1985, ""}, p6{6, 8255, 1985, ""};
  const LayoutCase cases[] = {
      {"the sound layout", {}, {p1, p4, p5, p6}, "", {1, 5, 6, 4}},
      {"a logical drive that starts at its own boot record",
       {{4096, 0, 0x06, 0, 2048}},
       {p1, p4, {5, 4096, 2048, "partition 5 overlaps the extended boot record at sector 4096"}, p6},
       "",
       {1, 5, 6, 4}},
      {"a logical drive over the next boot record",
       {{4096, 0, 0x06, 63, 4096}},
       {p1, p4, {5, 4159, 4096, "partition 5 overlaps the extended boot record at sector 8192"}, p6},
       "",
       {1, 5, 6, 4}},
      {"a chain that loops back after two drives",
       {{8192, 1, 0x05, 0, 4096}},
       {p1, p4, p5, p6},
       "the chain of logical drives loops back to sector 4096",
       {1, 5, 6, 4}},
      {"a chain that runs past its extended partition",
       {{0, 2, 0x05, 4096, 4096}},
       {p1, p4, p5},
       "the chain of logical drives leaves the extended partition at sector 8192",
       {1, 5, 4}},
      {"a primary that starts past the end of the disk",
       {{0, 0, 0x06, 20000, 100}},
       {{1, 20000, 100, "partition 1 ends past the end of the image (sector 20100 of 16384)"}, p4, p5, p6},
       "",
       {1, 5, 6, 4}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string disk = MakeDisk(Changed(kSound, c.changes), c.expected);
    const std::string before = scratch_.Read("disk.img");

    // Where the partitions lie: as sfdisk reads the table, and as written above.
    const std::map<int, Listed> listed = SfdiskListing(disk);
    std::unique_ptr<ImageDevice> device;
    ASSERT_EQ(ImageFile::Open(disk, true, device), kOk);
    PartitionTable table;
    ASSERT_EQ(ReadPartitionTable(*device, table), kOk);
    device.reset();
    ASSERT_EQ(table.partitions.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const Expected& want = c.expected[i];
      const Partition& got = table.partitions[i];
      EXPECT_EQ(got.number, want.number);
      EXPECT_EQ(got.start, want.start) << want.number;
      EXPECT_EQ(got.sectors, want.sectors) << want.number;
      EXPECT_EQ(got.fault, want.fault) << want.number;
      ASSERT_TRUE(listed.count(want.number)) << want.number;
      EXPECT_EQ(listed.at(want.number), (Listed{got.start, got.sectors, got.type})) << want.number;
    }
    EXPECT_EQ(table.faults, c.chainFault.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.chainFault});

    // Each FAT partition keeps the letter DOS gave it; a refused one answers every request
    // with a general failure and is told at start, the others take a file each.
    std::vector<drives::DriveMapping> mappings;
    ASSERT_EQ(drives::DiskDriveMappings({disk}, false, mappings), "");
    std::vector<int> lettered;
    for (const auto& mapping : mappings) lettered.push_back(mapping.partition);
    EXPECT_EQ(lettered, c.letters);
    drives::ConfigureDrives(mappings);
    std::vector<std::string> told;
    std::map<int, std::size_t> filled;  // bytes written through each drive
    for (std::size_t i = 0; i < mappings.size(); ++i) {
      const int letter = mappings[i].drive, number = mappings[i].partition;
      const std::string& fault = ExpectedOf(c, number).fault;
      auto* medium = dynamic_cast<drives::ImageDriveMedium*>(drives::DriveAt(letter).medium.get());
      ASSERT_NE(medium, nullptr);
      const int begun = medium->BeginRequest();
      if (!fault.empty()) {
        EXPECT_EQ(begun, kGeneralFailure) << number;
        told.push_back(std::string(1, static_cast<char>('A' + letter)) + ": partition " + std::to_string(number) +
                       " of disk.img cannot be used: " + fault);
      } else {
        EXPECT_EQ(begun, kOk) << number << ": " << medium->Problem();
        std::unique_ptr<drives::OpenedFile> file;
        EXPECT_EQ(medium->Create({"P" + std::to_string(number) + ".TXT"}, 0, file), kOk) << number;
        if (file) {  // written until the drive is full
          const std::string block(32768, static_cast<char>(number));
          std::size_t written = block.size();
          for (int i = 0; i < 256 && written == block.size(); ++i) {
            ASSERT_EQ(file->Write(block.data(), block.size(), written), kOk) << number;
            filled[number] += written;
          }
          EXPECT_LT(written, block.size()) << number << " never full";
          EXPECT_EQ(file->Close(), kOk);
        }
      }
      medium->EndRequest();
      if (i == 0 && !c.chainFault.empty()) told.push_back(disk + ": " + c.chainFault);
    }
    EXPECT_EQ(drives::DriveProblems(), told);
    drives::ConfigureDrives({});

    // The table's sectors are as written, a refused partition as it was, and each file is
    // in its own partition only, as mtools reads it.
    const std::string after = scratch_.Read("disk.img");
    for (const std::uint64_t sector : kTableSectors)
      EXPECT_TRUE(after.compare(sector * 512, 512, before, sector * 512, 512) == 0) << "sector " << sector << " changed";
    for (const Expected& p : c.expected) {
      if (!p.fault.empty()) {
        if (p.start < kDiskSectors) {
          EXPECT_TRUE(after.compare(p.start * 512, p.sectors * 512, before, p.start * 512, p.sectors * 512) == 0)
              << "refused partition " << p.number << " changed";
        }
        continue;
      }
      const std::string name = "P" + std::to_string(p.number) + ".TXT";
      const auto listing = RunTool("mdir", {"-b", "-i", AtOffset(disk, p.start), "::"});
      EXPECT_EQ(listing.out, "::/" + name + "\n") << p.number << listing.err;
      ASSERT_EQ(RunTool("mcopy", {"-n", "-i", AtOffset(disk, p.start), "::" + name, scratch_ / "back"}).status, 0);
      EXPECT_TRUE(scratch_.Read("back") == std::string(filled[p.number], static_cast<char>(p.number))) << p.number;
      EXPECT_TRUE(PartitionClean(disk, p.start, p.sectors)) << p.number;
    }
  }
}

// A file system that claims more sectors than its partition has (its boot sector says 4032,
// the table 1985): the drive writes what fits in the partition, a write beyond its end is
// refused, and the next partition and the table stay as they were.
TEST_F(FatPartitionLayoutTest, AFileSystemLargerThanItsPartitionWritesNothingPastIt) {
  const std::string disk = scratch_ / "disk.img";
  SparseFile(disk, 4);
  const std::string claimed = std::to_string(4032 / 2);
  ASSERT_EQ(RunTool("mkfs.fat", {"-F", "12", "--offset", "63", "-h", "63", disk, claimed}).status, 0);
  ASSERT_EQ(RunTool("mkfs.fat", {"-F", "12", "--offset", "2048", "-h", "2048", disk, "1024"}).status, 0);
  scratch_.Write("NEXT.TXT", std::string(5000, 'n'));
  ASSERT_EQ(RunTool("mcopy", {"-i", AtOffset(disk, 2048), scratch_ / "NEXT.TXT", "::NEXT.TXT"}).status, 0);
  std::string bytes = scratch_.Read("disk.img");
  PutTableEntry(reinterpret_cast<std::uint8_t*>(bytes.data()), 0, 0, 0x01, 63, 1985);
  PutTableEntry(reinterpret_cast<std::uint8_t*>(bytes.data()), 0, 1, 0x01, 2048, 2048);
  scratch_.Write("disk.img", bytes);
  const std::map<int, Listed> listed = SfdiskListing(disk);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed.at(1), (Listed{63, 1985, 1}));
  EXPECT_EQ(listed.at(2), (Listed{2048, 2048, 1}));

  std::vector<drives::DriveMapping> mappings;
  ASSERT_EQ(drives::DiskDriveMappings({disk}, false, mappings), "");
  ASSERT_EQ(mappings.size(), 2u);
  drives::ConfigureDrives(mappings);
  auto* medium = dynamic_cast<drives::ImageDriveMedium*>(drives::DriveAt(2).medium.get());
  ASSERT_NE(medium, nullptr);
  ASSERT_EQ(medium->BeginRequest(), kOk) << medium->Problem();
  std::unique_ptr<drives::OpenedFile> file;
  ASSERT_EQ(medium->Create({"FILL.DAT"}, 0, file), kOk);
  const std::string block(32768, 'f');
  std::size_t written = block.size(), total = 0;
  int answer = kOk;
  for (int i = 0; i < 256 && answer == kOk && written == block.size(); ++i) {
    answer = file->Write(block.data(), block.size(), written);
    total += written;
  }
  const int closed = file->Close();
  medium->EndRequest();
  EXPECT_EQ(answer, kSectorNotFound);
  EXPECT_EQ(closed, kOk);
  EXPECT_TRUE(drives::DriveProblems().empty());
  drives::ConfigureDrives({});

  const std::string after = scratch_.Read("disk.img");
  EXPECT_TRUE(after.compare(0, 512, bytes, 0, 512) == 0) << "the table changed";
  EXPECT_TRUE(after.compare(2048 * 512, 2048 * 512, bytes, 2048 * 512, 2048 * 512) == 0) << "partition 2 changed";
  EXPECT_EQ(RunTool("mtype", {"-i", AtOffset(disk, 2048), "::NEXT.TXT"}).out, std::string(5000, 'n'));
  EXPECT_TRUE(PartitionClean(disk, 2048, 2048));
  // What was written before the refusal is there and whole, as mtools and fsck.fat read the
  // file system over the sectors it claims.
  ASSERT_EQ(RunTool("mcopy", {"-n", "-i", AtOffset(disk, 63), "::FILL.DAT", scratch_ / "back"}).status, 0);
  EXPECT_GT(total, 0u);
  EXPECT_TRUE(scratch_.Read("back") == std::string(total, 'f')) << total;
  EXPECT_TRUE(PartitionClean(disk, 63, 4032));
}

}  // namespace
}  // namespace fattest
