/*
 * Turns the first sector of a disk image, and the chain of boot records it may lead to, into a
 * PartitionTable. ReadPartitionTable empties the table and hands it to a Reader, which decides
 * whether the sector is a table at all, adds the primary entries and then follows the chain of the
 * first extended entry. The two checks run last, because they compare the finished lists of
 * partitions and records. A partition keeps the first fault found for it, so the order of these
 * steps decides which message it carries.
 */
#include "platform/drives/fat/PartitionTable.h"

#include <array>
#include <cstdio>
#include <set>

#include "platform/drives/fat/BootSector.h"
#include "platform/drives/fat/FatErrors.h"

namespace platform::fat {

namespace {

using Sector = std::array<std::uint8_t, kDiskSectorBytes>;

constexpr std::size_t kEntriesAt = 0x1BE, kEntryBytes16 = 16;
constexpr int kPrimaryEntries = 4;
// More logical drives than letters could ever name: a chain longer than this is damage.
constexpr int kMostLogicalDrives = 128;

struct RawEntry {
  std::uint8_t boot = 0, type = 0;
  std::uint32_t start = 0, sectors = 0;
};

// Index runs from 0 to 3: entry 3 lies at 1EEh and ends just before the signature at 1FEh. The
// numbers are put together low byte first whatever the host's byte order, so 3F 00 00 00 gives 63.
RawEntry EntryOf(const Sector& s, int index) {
  const std::size_t at = kEntriesAt + static_cast<std::size_t>(index) * kEntryBytes16;
  auto get32 = [&](std::size_t o) {
    return std::uint32_t{s[o]} | std::uint32_t{s[o + 1]} << 8 | std::uint32_t{s[o + 2]} << 16 |
           std::uint32_t{s[o + 3]} << 24;
  };
  return RawEntry{s[at], s[at + 4], get32(at + 8), get32(at + 12)};
}

bool Signed(const Sector& s) { return s[510] == 0x55 && s[511] == 0xAA; }
bool Extended(std::uint8_t type) { return type == 0x05 || type == 0x0F; }
// An entry with a type but no sectors counts as empty, so a span made from a used entry holds at
// least one sector.
bool Used(const RawEntry& entry) { return entry.type != 0 && entry.sectors != 0; }

// A FAT boot sector whose parameter block lays a file system out: the image is one volume.
bool HoldsBootSector(const Sector& s) {
  std::array<std::uint8_t, kBootSectorBytes> boot{};
  // The whole sector is copied, so kBootSectorBytes must not be smaller than a disk sector.
  std::copy(s.begin(), s.end(), boot.begin());
  const std::optional<Layout> layout = LayoutOf(ParseBpb(boot));
  return layout && layout->bpb.media >= 0xF0;
}

// A master boot record: signed, every boot flag 00h or 80h, at least one entry in use.
bool HoldsTable(const Sector& s) {
  if (!Signed(s)) return false;
  bool used = false;
  for (int i = 0; i < kPrimaryEntries; ++i) {
    const RawEntry entry = EntryOf(s, i);
    // One odd flag rejects the sector, even in an entry that is not in use.
    if (entry.boot != 0x00 && entry.boot != 0x80) return false;
    used = used || Used(entry);
  }
  return used;
}

std::string Number(std::uint64_t value) { return std::to_string(value); }

struct Span {
  std::uint64_t start, end;  // sectors, end past the last
  // Neighbours that only touch do not overlap: for 63 to 100 and 100 to 200 the test 100 < 100
  // fails.
  bool Overlaps(const Span& other) const { return start < other.end && other.start < end; }
};

class Reader {
 public:
  Reader(ImageDevice& disk, PartitionTable& table) : disk_(disk), table_(table), diskSectors_(disk.Size() / kDiskSectorBytes) {}

  int Read() {
    Sector mbr{};
    if (const int error = disk_.Read(0, mbr.data(), mbr.size())) return error;
    // A FAT boot sector can end in 55h AAh too, so it is ruled out before the bytes at 1BEh are
    // taken for entries.
    if (HoldsBootSector(mbr) || !HoldsTable(mbr)) return kOk;
    table_.present = true;
    table_.records.push_back(0);
    const RawEntry* extended = nullptr;
    RawEntry entries[kPrimaryEntries];
    for (int i = 0; i < kPrimaryEntries; ++i) {
      entries[i] = EntryOf(mbr, i);
      if (!Used(entries[i])) continue;
      if (Extended(entries[i].type)) {
        // A second extended entry is neither followed nor listed. The pointer leads into the local
        // array, which lives until the checks below are done.
        if (!extended) extended = &entries[i];
        continue;
      }
      // The number is the entry's place, so entries 1 and 3 in use give partitions 1 and 3, with
      // no 2.
      Add(i + 1, entries[i].type, entries[i].start, entries[i].sectors);
    }
    if (extended) ReadChain(*extended);
    CheckOverlaps(extended);
    CheckRecords();
    return kOk;
  }

 private:
  void Add(int number, std::uint8_t type, std::uint64_t start, std::uint64_t sectors) {
    Partition partition;
    partition.number = number;
    partition.type = type;
    partition.start = start;
    partition.sectors = sectors;
    if (start == 0) {
      // The sum below is taken in 64 bits from 32-bit fields and cannot wrap. On a disk of 150
      // sectors, start 100 with 50 sectors ends at 150 and fits; with 60 it ends at 160 and gets
      // the fault.
      partition.fault = "partition " + Number(number) + " starts in the sector of the partition table";
    } else if (start + sectors > diskSectors_) {
      partition.fault = "partition " + Number(number) + " ends past the end of the image (sector " +
                        Number(start + sectors) + " of " + Number(diskSectors_) + ")";
    }
    table_.partitions.push_back(std::move(partition));
  }

  void ChainFault(const std::string& what) { table_.faults.push_back("the chain of logical drives " + what); }

  // Each extended boot record holds a logical drive (its start counted from the record)
  // and the next record (counted from the start of the extended partition).
  void ReadChain(const RawEntry& extended) {
    const std::uint64_t base = extended.start, end = std::uint64_t{extended.start} + extended.sectors;
    std::set<std::uint64_t> visited;
    std::uint64_t record = base;
    int number = kPrimaryEntries + 1;
    for (int count = 0;; ++count) {
      // This counts records, also those without a drive, and stops before a 129th is read.
      if (count == kMostLogicalDrives) return ChainFault("goes on past " + Number(kMostLogicalDrives) + " drives");
      if (!visited.insert(record).second) return ChainFault("loops back to sector " + Number(record));
      // The next record's place comes from the disk and may point anywhere, so it is checked
      // before the read.
      if (record < base || record >= end || record >= diskSectors_)
        return ChainFault("leaves the extended partition at sector " + Number(record));
      Sector ebr{};
      if (disk_.Read(record * kDiskSectorBytes, ebr.data(), ebr.size()))
        return ChainFault("cannot be read at sector " + Number(record));
      if (!Signed(ebr)) return ChainFault("holds no boot record at sector " + Number(record));
      table_.records.push_back(record);
      const RawEntry logical = EntryOf(ebr, 0), next = EntryOf(ebr, 1);
      if (Used(logical) && !Extended(logical.type)) {
        // With the extended partition at 1000, a record at 1500 and a logical start of 63, the
        // drive starts at 1563. A next start of 800 in that record leads to 1800, not 2300.
        Add(number, logical.type, record + logical.start, logical.sectors);
        Partition& added = table_.partitions.back();
        if (added.fault.empty() && (added.start < base || added.start + added.sectors > end)) {
          added.fault = "partition " + Number(number) + " lies outside its extended partition";
        }
        // Only a drive that was added uses up a number, so an empty record leaves no gap.
        ++number;
      }
      // The regular end of the chain, which leaves no line in faults.
      if (!Used(next) || !Extended(next.type)) return;
      record = base + next.start;
    }
  }

  // A partition over a boot record of the chain (a logical drive that starts at its own
  // record, one that runs into the next): its writes would change the table. The master
  // boot record has its own fault, a partition that starts at sector 0; a primary over the
  // chain overlaps the extended partition already.
  void CheckRecords() {
    for (Partition& partition : table_.partitions) {
      if (!partition.fault.empty()) continue;
      const Span span{partition.start, partition.start + partition.sectors};
      for (const std::uint64_t record : table_.records) {
        // Only a partition that starts at 0 can reach sector 0, and Add has given that one its
        // fault.
        if (record == 0 || !span.Overlaps(Span{record, record + 1})) continue;
        partition.fault =
            "partition " + Number(partition.number) + " overlaps the extended boot record at sector " + Number(record);
        break;
      }
    }
  }

  // Compares each pair once and marks both sides. The extended partition is not in the list, so
  // primaries are compared with it separately; logical drives are left out there because they
  // belong inside it.
  void CheckOverlaps(const RawEntry* extended) {
    std::vector<Partition>& all = table_.partitions;
    auto span = [](const Partition& p) { return Span{p.start, p.start + p.sectors}; };
    for (std::size_t i = 0; i < all.size(); ++i) {
      for (std::size_t j = i + 1; j < all.size(); ++j) {
        if (!span(all[i]).Overlaps(span(all[j]))) continue;
        const std::string fault = "partitions " + Number(all[i].number) + " and " + Number(all[j].number) + " overlap";
        for (Partition* p : {&all[i], &all[j]})
          if (p->fault.empty()) p->fault = fault;
      }
      if (extended && !all[i].Logical()) {
        const Span container{extended->start, std::uint64_t{extended->start} + extended->sectors};
        if (span(all[i]).Overlaps(container)) {
          const std::string fault = "partition " + Number(all[i].number) + " overlaps the extended partition";
          if (all[i].fault.empty()) all[i].fault = fault;
        }
      }
    }
  }

  ImageDevice& disk_;
  PartitionTable& table_;
  // Whole sectors only: an image of 1300 bytes counts as 2.
  std::uint64_t diskSectors_;
};

}  // namespace

// The pointer leads into the vector, so it holds only until partitions is changed.
const Partition* PartitionTable::Find(int number) const {
  for (const Partition& partition : partitions)
    if (partition.number == number) return &partition;
  return nullptr;
}

// A partition with a fault is returned as well, so the caller has to look at fault itself.
const Partition* PartitionTable::FirstPrimaryFat() const {
  for (const Partition& partition : partitions)
    if (!partition.Logical() && partition.Fat()) return &partition;
  return nullptr;
}

int ReadPartitionTable(ImageDevice& disk, PartitionTable& table) {
  // Cleared before the read, so nothing of an earlier table is left even when the read fails.
  table = PartitionTable{};
  return Reader(disk, table).Read();
}

std::string TypeText(std::uint8_t type) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", type);
  return text;
}

}  // namespace platform::fat
