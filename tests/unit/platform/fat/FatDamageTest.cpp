// Damaged images: each fault gives the error a drive would give where the damage is met,
// nothing hangs, and nothing is written on account of it; then a seeded loop of mutated
// images through every request.

#include <functional>
#include <random>
#include <set>
#include <sstream>

#include "FatExercise.h"
#include "FatFixture.h"
#include "platform/drives/fat/BootSector.h"

namespace fattest {
namespace {

// Byte offsets of the areas on a 1.44M diskette with 512-byte sectors: the first FAT at sector 1,
// the second at sector 10, the root directory at sector 19 and the data at sector 33. A cluster is
// one sector and numbering starts at 2, so cluster n lies at kData + (n - 2) * 512; cluster 7 is
// at kData + 5 * 512. The root spans 14 sectors, or 224 entries of 32 bytes.
constexpr std::size_t kFat1 = 512, kFat2 = 512 * 10, kRoot = 512 * 19, kData = 512 * 33;

// Sets one FAT12 entry in both copies, so that a fault is never a mere difference between the
// FATs.
void SetFat12(std::vector<std::uint8_t>& image, std::uint32_t cluster, std::uint32_t value) {
  for (const std::size_t fat : {kFat1, kFat2}) {
    // Entries are 12 bits wide, so two of them share three bytes: cluster 2 starts at byte 3 of
    // the FAT, cluster 3 in the middle of byte 4.
    const std::size_t at = fat + cluster * 3 / 2;
    if (cluster & 1) {
      // An odd cluster owns the high half of its first byte and all of the second; the low half
      // belongs to the cluster before and must survive. Cluster 3 set to 0xF00 clears the high
      // half of byte 4 and puts 0xF0 in byte 5.
      image[at] = static_cast<std::uint8_t>((image[at] & 0x0F) | (value << 4));
      image[at + 1] = static_cast<std::uint8_t>(value >> 4);
    } else {
      image[at] = static_cast<std::uint8_t>(value);
      // An even cluster owns only the low half of its second byte; the high half is the start of
      // the next cluster's entry.
      image[at + 1] = static_cast<std::uint8_t>((image[at + 1] & 0xF0) | (value >> 8 & 0x0F));
    }
  }
}
// Overwrites the start cluster at bytes 26 and 27 of a directory entry, low byte first: 4000
// (0x0FA0) is stored as A0 0F. The entry's size and the FATs are left alone, so they may now
// disagree with it.
void SetStartCluster(std::vector<std::uint8_t>& image, std::size_t entryAt, std::uint16_t cluster) {
  image[entryAt + 26] = static_cast<std::uint8_t>(cluster);
  image[entryAt + 27] = static_cast<std::uint8_t>(cluster >> 8);
}

TEST(FatDamageTest, EachFaultGivesTheErrorOfADriveAndChangesNothing) {
  // One damaged image and what must come of it. damage edits the raw bytes before mounting;
  // mountError is the result of the mount itself, and request, run only on a mounted volume, must
  // return error. A null request marks a fault that already stops the mount, and its error is then
  // not looked at.
  struct Fault {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    int mountError;
    std::function<int(Volume&)> request;
    int error;
  };
  // The edits depend on where the seed image puts things: THREE.DAT is the first root entry with
  // clusters 2, 3 and 4, TWO.DAT the second with cluster 6 in its chain, and DIR the third at
  // cluster 7. Clusters 0xF00 (3840) and 4000 lie past the last cluster of a 2880-sector diskette,
  // 2848, yet below FAT12's reserved values from 0xFF0 up, so they read as ordinary links that
  // lead off the disk.
  const Fault faults[] = {
      {"a chain that loops back to its start", [](auto& i) { SetFat12(i, 4, 2); }, kOk,
       [](Volume& v) { return ReadAll(v, {"THREE.DAT"}); }, kReadFault},
      {"a chain that loops inside", [](auto& i) { SetFat12(i, 4, 3); }, kOk,
       [](Volume& v) { return ReadAll(v, {"THREE.DAT"}); }, kReadFault},
      {"a chain that leaves the disk", [](auto& i) { SetFat12(i, 3, 0xF00); }, kOk,
       [](Volume& v) { return ReadAll(v, {"THREE.DAT"}); }, kSectorNotFound},
      {"a start cluster past the disk", [](auto& i) { SetStartCluster(i, kRoot + 32, 4000); }, kOk,
       [](Volume& v) { return ReadAll(v, {"TWO.DAT"}); }, kSectorNotFound},
      {"a free cluster inside a chain", [](auto& i) { SetFat12(i, 3, 0); }, kOk,
       [](Volume& v) { return ReadAll(v, {"THREE.DAT"}); }, kReadFault},
      {"a chain crossing into another file", [](auto& i) { SetFat12(i, 6, 3); }, kOk,
       [](Volume& v) { return ReadAll(v, {"TWO.DAT"}); }, kReadFault},
      {"the file another one crosses into", [](auto& i) { SetFat12(i, 6, 3); }, kOk,
       [](Volume& v) { return ReadAll(v, {"THREE.DAT"}); }, kReadFault},
      {"deleting a cross-linked file", [](auto& i) { SetFat12(i, 6, 3); }, kOk,
       [](Volume& v) { return v.Delete({"TWO.DAT"}); }, kReadFault},
      {"two entries naming one chain", [](auto& i) { SetStartCluster(i, kRoot + 32, 2); }, kOk,
       [](Volume& v) { return ReadAll(v, {"THREE.DAT"}); }, kReadFault},
      {"deleting one of two entries naming one chain", [](auto& i) { SetStartCluster(i, kRoot + 32, 2); }, kOk,
       [](Volume& v) { return v.Delete({"TWO.DAT"}); }, kReadFault},
      {"an entry starting inside another file's chain", [](auto& i) { SetStartCluster(i, kRoot + 32, 3); }, kOk,
       [](Volume& v) { return ReadAll(v, {"THREE.DAT"}); }, kReadFault},
      {"emptying the file whose chain another entry starts in", [](auto& i) { SetStartCluster(i, kRoot + 32, 3); }, kOk,
       [](Volume& v) { File f; return v.Create({"THREE.DAT"}, 0, kStamp, f); }, kReadFault},
      {"a size without clusters", [](auto& i) { SetStartCluster(i, kRoot, 0); }, kOk,
       [](Volume& v) { return ReadAll(v, {"THREE.DAT"}); }, kReadFault},
      {"a directory that holds itself",
       [](auto& i) { SetStartCluster(i, kData + 5 * 512 + 64, 7); i[kData + 5 * 512 + 64 + 11] = kAttrDirectory; },
       kOk, [](Volume& v) { return ListOf(v, {"DIR", "ONE.DAT"}); }, kReadFault},
      {"a directory that holds the root", [](auto& i) { SetStartCluster(i, kRoot + 64, 0); }, kOk,
       [](Volume& v) { return ListOf(v, {"DIR"}); }, kReadFault},
      {"a directory whose chain loops", [](auto& i) { SetFat12(i, 7, 7); }, kOk,
       [](Volume& v) { return ListOf(v, {"DIR"}); }, kReadFault},
      {"creating in a directory whose chain loops", [](auto& i) { SetFat12(i, 7, 7); }, kOk,
       [](Volume& v) { File f; return v.Create({"DIR", "NEW"}, 0, kStamp, f); }, kReadFault},
      {"a boot sector of zeros", [](auto& i) { std::fill(i.begin(), i.begin() + 512, 0); }, kGeneralFailure,
       nullptr, 0},
      {"a BPB with 500-byte sectors", [](auto& i) { i[11] = 0xF4; i[12] = 0x01; }, kGeneralFailure, nullptr, 0},
      {"an image cut inside its FAT", [](auto& i) { i.resize(kFat1 + 100); }, kSectorNotFound, nullptr, 0},
      {"an image shorter than its boot sector", [](auto& i) { i.resize(300); }, kSectorNotFound, nullptr, 0},
      {"an image cut before a file's data", [](auto& i) { i.resize(kData + 2 * 512); }, kOk,
       [](Volume& v) { return ReadAll(v, {"THREE.DAT"}); }, kSectorNotFound},
      {"writing past an image cut short", [](auto& i) { i.resize(kData + 9 * 512); }, kOk,
       [](Volume& v) {
         File f;
         if (const int e = v.Create({"NEW.DAT"}, 0, kStamp, f)) return e;
         std::size_t written = 0;
         // 4096 bytes need eight clusters, but the cut leaves only nine data sectors, clusters 2
         // to 10, and the seed's files already hold several of those, so the data cannot all fit.
         const std::string data(4096, 'n');
         return v.Write(f, 0, data.data(), data.size(), written, kStamp);
       },
       kSectorNotFound},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    std::vector<std::uint8_t> image = SeedImage();
    ASSERT_FALSE(image.empty());
    fault.damage(image);
    MountedBytes mounted = MountBytes(image);
    ASSERT_EQ(mounted.error, fault.mountError);
    // With no request there may be no volume to use, so the faults that stop the mount end here.
    if (!fault.request) continue;
    // A copy, since the bytes behind the mounted volume may change during the request; the
    // reference taken afterwards sees the live ones.
    const std::vector<std::uint8_t> before = mounted.memory->bytes();
    EXPECT_EQ(fault.request(*mounted.volume), fault.error);
    // A refused request leaves the image as it was; past a cut the one change allowed is
    // the new file's empty entry, made before its data failed.
    const std::vector<std::uint8_t>& after = mounted.memory->bytes();
    std::size_t changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
    // The allowance goes by the fault's name: only a description that begins with "writing" may
    // change up to one directory entry. Rewording that description, or starting another one with
    // the same word, changes what is checked.
    EXPECT_LE(changed, std::string(fault.what).rfind("writing", 0) == 0 ? kEntryBytes : 0u);
  }
}

// Builds a 160K diskette with a file on it, wipes the parameter block from its boot sector and
// mounts the bytes again, so that the geometry has to come from the media byte that opens the FAT.
TEST(FatDamageTest, ADos1DisketteWithoutParameterBlockIsReadByItsMediaByte) {
  const Layout layout = *DisketteLayout("160K");
  auto device = std::make_unique<MemoryImage>(std::vector<std::uint8_t>(ImageBytes(layout), 0));
  ASSERT_EQ(WriteFileSystem(*device, layout, 1), kOk);
  std::unique_ptr<Volume> volume;
  ASSERT_EQ(Volume::Mount(std::move(device), volume), kOk);
  File file;
  ASSERT_EQ(volume->Create({"OLD.COM"}, 0, kStamp, file), kOk);
  std::size_t written = 0;
  ASSERT_EQ(volume->Write(file, 0, "\xCD\x20", 2, written, kStamp), kOk);
  volume->Close(file);
  // The volume took over the device when it was mounted, so the finished image is read back
  // through the volume.
  std::vector<std::uint8_t> bytes(volume->device().Size());
  ASSERT_EQ(volume->device().Read(0, bytes.data(), bytes.size()), kOk);
  // Bytes 3 to 61 take in the whole parameter block, which starts at byte 11; the jump before it
  // and the rest of the sector stay.
  std::fill(bytes.begin() + 3, bytes.begin() + 62, 0xF6);  // what a DOS 1.x boot sector holds there
  MountedBytes old = MountBytes(bytes);
  ASSERT_EQ(old.error, kOk);
  // 320 sectors of 512 bytes make 160K. Neither this count nor the 8 sectors per track can come
  // from the boot sector, where those fields now hold only 0xF6.
  EXPECT_EQ(old.volume->layout().bpb.totalSectors, 320u);
  EXPECT_EQ(old.volume->layout().bpb.sectorsPerTrack, 8);
  EXPECT_EQ(ReadAll(*old.volume, {"OLD.COM"}), kOk);
  // Offset 512 is the first byte of the first FAT. Without a parameter block an unknown media byte
  // leaves no geometry to go by, so the mount must fail.
  bytes[512] = 0xF0;  // a media byte DOS 1.x never had
  EXPECT_EQ(MountBytes(bytes).error, kGeneralFailure);
}

TEST(FatDamageTest, MutatedImagesNeverCrashHangOrWriteOutsideTheImage) {
  const std::vector<std::uint8_t> seed = SeedImage();
  ASSERT_FALSE(seed.empty());
  // The fixed seed makes each run produce the same images, so a round number in a failure message
  // is enough to find the image again.
  std::mt19937 random(20240301);
  int mounted = 0, requests = 0;
  constexpr int kCases = 3000;
  for (int round = 0; round < kCases; ++round) {
    std::vector<std::uint8_t> image = seed;
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < changes; ++i) {
      // Mostly the boot sector, the FATs, the root and the first clusters, where damage matters.
      const std::size_t span = random() % 4 ? kData + 9 * 512 : image.size();
      // The offset may repeat, or the byte may get the value it had, so a round can change fewer
      // bytes than it draws. Three draws in four stay in the first 21504 bytes, up to the end of
      // the ninth data sector.
      image[random() % span] = static_cast<std::uint8_t>(random());
    }
    // About one image in 16 is also cut to a random length, which may be zero.
    if (random() % 16 == 0) image.resize(random() % image.size());
    // Taken before the image is moved away; the check after the requests needs it to show that the
    // image neither grew nor shrank.
    const std::size_t size = image.size();
    MountedBytes result = MountBytes(std::move(image));
    if (result.error) {
      // A damaged image may be refused, but only with an error that counts as a device condition.
      ASSERT_TRUE(platform::drives::IsDeviceCondition(result.error)) << "round " << round << ": " << result.error;
      continue;
    }
    ++mounted;
    ASSERT_TRUE(Exercise(*result.volume, {}, 0, requests)) << "round " << round;
    ASSERT_EQ(result.memory->bytes().size(), size) << "round " << round;
  }
  // Guards against a loop that passes because nearly every mount fails: over 1500 of the 3000
  // images must mount and over 15000 requests must have run.
  EXPECT_GT(mounted, kCases / 2);  // most mutations leave a mountable image to exercise
  EXPECT_GT(requests, kCases * 5);
}


// Partition tables changed at random (mostly the master and the extended boot record):
// reading them ends, and whatever partitions they give mount or fail as a drive would.
TEST(FatDamageTest, MutatedPartitionTablesNeverCrashHangOrWriteOutsideTheDisk) {
  const std::vector<std::uint8_t> seed = SeedDisk();
  ASSERT_FALSE(seed.empty());
  int mounted = 0, requests = 0;
  // The undamaged disk goes first, to prove that both of its partitions are reached before the
  // changes begin.
  ASSERT_TRUE(ExerciseDisk(seed, mounted, requests));
  EXPECT_EQ(mounted, 2);  // the primary partition and the logical drive
  std::mt19937 random(19870401);
  // Restarts the count so that the final check covers the changed disks alone.
  mounted = 0;
  constexpr int kCases = 300;
  for (int round = 0; round < kCases; ++round) {
    std::vector<std::uint8_t> disk = seed;
    const int changes = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < changes; ++i) {
      // Picks either the master boot record in sector 0 or the extended boot record in sector
      // kSeedRecord.
      const std::size_t record = random() % 2 ? std::size_t{kSeedRecord} * 512 : 0;
      // From 0x1BE on, 66 bytes cover the four 16-byte table entries and the two signature bytes
      // that end the sector. One value in three is kept to 0 to 7, so small numbers turn up far
      // more often than among plain random bytes.
      disk[record + 0x1BE + random() % 66] = static_cast<std::uint8_t>(random() % 3 ? random() : random() % 8);
    }
    ASSERT_TRUE(ExerciseDisk(std::move(disk), mounted, requests)) << "round " << round;
  }
  // Counts mounted partitions, not disks: one round may add none or several.
  EXPECT_GT(mounted, kCases / 4);
}

// What fsck.fat -n reports of an image, line by line, without its banner, its closing
// "Leaving filesystem unchanged." and the summary of files and clusters.
std::set<std::string> FsckReport(const std::string& image) {
  const auto result = RunTool("fsck.fat", {"-n", image});
  // A set lets two reports be compared by the text of their lines, whatever their order.
  std::set<std::string> lines;
  std::istringstream text(result.out + result.err);
  for (std::string line; std::getline(text, line);) {
    // The summary has to go because its file and cluster counts change with ordinary writes and
    // would look like new findings.
    if (line.empty() || line.rfind("fsck.fat ", 0) == 0 || line == "Leaving filesystem unchanged." ||
        line.find(" files, ") != std::string::npos)
      continue;
    lines.insert(line);
  }
  return lines;
}

// Every write request over an image that already holds damage fsck.fat finds: afterwards
// fsck finds nothing it did not find before.
class FatDamageWriteTest : public FatImageTest {
 protected:
  // A 1.44M image by mkfs.fat with files by mcopy, two of them with long names.
  std::string Crafted() {
    const std::string image = scratch_ / "crafted.img";
    EXPECT_EQ(RunTool("mkfs.fat", {"-C", image, "1440"}).status, 0);
    scratch_.Write("a long name.txt", std::string(700, 'a'));
    scratch_.Write("another long one.dat", std::string(1500, 'b'));
    scratch_.Write("SHORT.TXT", std::string(1200, 's'));
    // The host names matter later: the two long ones get the short names ALONGN~1.TXT and
    // ANOTHE~1.DAT, and "Sub Dir" becomes SUBDIR~1. The damage cases and the write requests look
    // for exactly these.
    EXPECT_EQ(RunTool("mcopy", {"-i", image, scratch_ / "a long name.txt", scratch_ / "another long one.dat",
                                scratch_ / "SHORT.TXT", "::"})
                  .status,
              0);
    EXPECT_EQ(RunTool("mmd", {"-i", image, "::Sub Dir"}).status, 0);
    EXPECT_EQ(RunTool("mcopy", {"-i", image, scratch_ / "SHORT.TXT", "::Sub Dir/IN.TXT"}).status, 0);
    return image;
  }
};

// The slot of the short entry with that packed name in the root of a 1.44M image.
std::size_t RootEntry(const std::string& image, const std::string& packed) {
  // Entries are 32 bytes apart and begin with the 11-byte name, space-padded and without its dot,
  // so SHORT.TXT is searched for as "SHORT   TXT".
  for (std::size_t at = kRoot; at < kData; at += 32)
    if (image.compare(at, 11, packed) == 0) return at;
  // Fails the test without stopping it; the offset returned still lies in the root, so the
  // caller's edit stays within the image.
  ADD_FAILURE() << packed << " is not in the root";
  return kRoot;
}

TEST_F(FatDamageWriteTest, WritesOverDamagedImagesFindNothingNewForFsck) {
  Crafted();
  const std::string pristine = scratch_.Read("crafted.img");
  // Writes 16 bits, low byte first. That is enough for the 32-bit size field too, as the sizes
  // used here are below 65536 and the upper half is already zero.
  auto set16 = [](std::string& d, std::size_t at, std::uint16_t v) {
    d[at] = static_cast<char>(v);
    d[at + 1] = static_cast<char>(v >> 8);
  };
  // The same packing as SetFat12, but for one FAT chosen by the caller, which is what lets a case
  // make the two copies differ.
  auto fat12 = [](std::string& d, std::size_t fat, std::uint32_t cluster, std::uint32_t value) {
    const std::size_t at = fat + cluster * 3 / 2;
    // Views the char as unsigned, so that a byte of 0x80 or more is not sign-extended in the
    // shifts and masks.
    auto byte = [&](std::size_t i) -> std::uint8_t& { return reinterpret_cast<std::uint8_t&>(d[i]); };
    if (cluster & 1) {
      byte(at) = static_cast<std::uint8_t>((byte(at) & 0x0F) | (value << 4));
      byte(at + 1) = static_cast<std::uint8_t>(value >> 4);
    } else {
      byte(at) = static_cast<std::uint8_t>(value);
      byte(at + 1) = static_cast<std::uint8_t>((byte(at + 1) & 0xF0) | (value >> 8 & 0x0F));
    }
  };
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"a short entry deleted without its long name",
       [&](std::string& d) { d[RootEntry(d, "ALONGN~1TXT")] = static_cast<char>(0xE5); }},
      {"a long name whose checksum is wrong", [&](std::string& d) { d[RootEntry(d, "ANOTHE~1DAT") - 32 + 13] ^= 0x5A; }},
      {"lost clusters",
       [&](std::string& d) {
         // Marks clusters 300 to 302 as ends of chains in both FATs while no directory entry leads
         // to them. Clusters 300 and 301 share byte 451 of the FAT, which is why half-bytes must
         // be kept.
         for (std::uint32_t c = 300; c < 303; ++c) {
           fat12(d, kFat1, c, 0xFFF);
           fat12(d, kFat2, c, 0xFFF);
         }
       }},
      {"the two FATs differ", [&](std::string& d) { fat12(d, kFat2, 400, 0xFFF); }},
      {"a size shorter than the chain", [&](std::string& d) { set16(d, RootEntry(d, "SHORT   TXT") + 28, 100); }},
      {"a size longer than the chain", [&](std::string& d) { set16(d, RootEntry(d, "SHORT   TXT") + 28, 9000); }},
      {"a cross-linked file",
       [&](std::string& d) {
         // SHORT.TXT is given the other file's start cluster. The bytes are cast to unsigned
         // before joining, since a negative char would set the upper bits of the result.
         const std::size_t other = RootEntry(d, "ALONGN~1TXT");
         set16(d, RootEntry(d, "SHORT   TXT") + 26,
               static_cast<std::uint16_t>(static_cast<std::uint8_t>(d[other + 26]) | static_cast<std::uint8_t>(d[other + 27]) << 8));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a fresh copy, so faults do not pile up from one case to the next.
    std::string bytes = pristine;
    c.damage(bytes);
    scratch_.Write("damaged.img", bytes);
    const std::string image = scratch_ / "damaged.img";
    const std::set<std::string> before = FsckReport(image);
    // The comparison needs a baseline with a finding in it; an empty report would mean the edit
    // missed its mark.
    ASSERT_FALSE(before.empty()) << "the damage is one fsck.fat finds";
    {
      // The volume lives only in this block, so it is gone before fsck.fat reads the image again.
      std::unique_ptr<Volume> volume = Mounted(image);
      ASSERT_TRUE(volume);
      // Each request may be refused on account of the damage; none may add to it.
      PutFile(*volume, {"NEW1.TXT"}, std::string(3000, 'n'));
      volume->MakeDirectory({"NEWDIR"}, kStamp);
      PutFile(*volume, {"NEWDIR", "IN.TXT"}, "in");
      volume->Rename({"SUBDIR~1", "IN.TXT"}, {"SUBDIR~1", "RENAMED.TXT"});
      // Two of the cases touch long names, and this file has one in the slots before its short
      // entry. The write after it allocates clusters again once the delete has been tried.
      volume->Delete({"ANOTHE~1.DAT"});
      PutFile(*volume, {"NEW2.TXT"}, std::string(600, 'm'));
      PutFile(*volume, {"SUBDIR~1", "MORE.TXT"}, "more");
    }
    // Only lines that are new count; a finding that has disappeared after the writes is accepted.
    std::set<std::string> added;
    for (const std::string& line : FsckReport(image))
      if (!before.count(line)) added.insert(line);
    // The lambda is called on the spot, and only when the check fails, to list the new findings in
    // the message.
    EXPECT_TRUE(added.empty()) << [&] {
      std::string text;
      for (const std::string& line : added) text += line + "\n";
      return text;
    }();
  }
}

}  // namespace
}  // namespace fattest
