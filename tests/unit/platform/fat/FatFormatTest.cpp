// A fresh file system of each diskette format, and of hard-disk-like images: the figures
// the driver gives, what fsck.fat and minfo make of it.

#include <regex>

#include "FatFixture.h"

namespace fattest {
namespace {

// The geometry must multiply out to totalSectors: for 1.44M, 18 sectors * 2 heads * 80 cylinders =
// 2880.
struct FormatCase {
  const char* name;
  std::uint64_t freeBytes;
  std::uint32_t totalSectors;
  int sectorsPerTrack;
  int heads;
  int cylinders;
  int media;
};

// Free bytes on an empty diskette as DOS reports them.
const FormatCase kFormats[] = {
    {"160K", 160256, 320, 8, 1, 40, 0xFE},     {"180K", 179712, 360, 9, 1, 40, 0xFC},
    {"320K", 322560, 640, 8, 2, 40, 0xFF},     {"360K", 362496, 720, 9, 2, 40, 0xFD},
    {"720K", 730112, 1440, 9, 2, 80, 0xF9},    {"1.2M", 1213952, 2400, 15, 2, 80, 0xF9},
    {"1.44M", 1457664, 2880, 18, 2, 80, 0xF0}, {"2.88M", 2931712, 5760, 36, 2, 80, 0xF0},
};

// The number after "label: " in minfo's report (decimal, or hexadecimal after 0x).
long MinfoField(const std::string& report, const std::string& label) {
  std::smatch match;
  // The leading newline ties the label to the start of a line, so it cannot match inside a longer
  // one. The label goes into the expression as it stands and must hold no special characters.
  // Without a match the answer is -1, which no unsigned field can give.
  if (!std::regex_search(report, match, std::regex("\\n" + label + ": (0x[0-9a-fA-F]+|[0-9]+)"))) return -1;
  // Base 0 lets the prefix choose the base: "0xf0" gives 240, "18" gives 18.
  return std::stol(match[1].str(), nullptr, 0);
}

TEST_F(FatImageTest, EachDisketteFormatIsCleanWithItsFreeSpaceAndGeometry) {
  for (const FormatCase& format : kFormats) {
    SCOPED_TRACE(format.name);
    const std::string image = Formatted(std::string("f") + format.name + ".img", format.name);
    const auto volume = Mounted(image);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->layout().fatBits, 12);
    // Widened before multiplying, to match the 64-bit figure. For 360K, 354 clusters * 1024 bytes
    // = 362496.
    EXPECT_EQ(std::uint64_t{volume->FreeClusters()} * volume->ClusterBytes(), format.freeBytes);
    // The root directory of a FAT12 disk lies outside the clusters, so an empty disk has none in
    // use.
    EXPECT_EQ(volume->FreeClusters(), volume->TotalClusters());
    std::vector<DirEntry> entries;
    EXPECT_EQ(volume->List({}, entries), kOk);
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(FsckClean(image));
    const testsupport::RunResult info = RunTool("minfo", {"-i", image, "::"});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(MinfoField(info.out, "sectors per track"), format.sectorsPerTrack) << info.out;
    EXPECT_EQ(MinfoField(info.out, "heads"), format.heads) << info.out;
    EXPECT_EQ(MinfoField(info.out, "cylinders"), format.cylinders) << info.out;
    EXPECT_EQ(MinfoField(info.out, "media descriptor byte"), format.media) << info.out;
    EXPECT_EQ(MinfoField(info.out, "small size"), format.totalSectors) << info.out;
    const std::string boot = scratch_.Read(std::string("f") + format.name + ".img").substr(0, 512);
    // Plain char may be signed, and then 0xAA would compare as a negative number without the cast.
    EXPECT_EQ(static_cast<unsigned char>(boot[510]), 0x55);
    EXPECT_EQ(static_cast<unsigned char>(boot[511]), 0xAA);
  }
}

TEST_F(FatImageTest, HardDiskImagesAreFat16FromAboutFourMegabytesAndClean) {
  struct Case {
    std::uint64_t bytes;
    int fatBits;
  };
  // The cluster count decides the width: FAT16 starts at 4085 clusters. 5 MiB is 10240 sectors, so
  // it reaches that only with clusters of one or two sectors.
  for (const Case c : {Case{2 << 20, 12}, Case{5 << 20, 16}, Case{16 << 20, 16}, Case{32 << 20, 16}}) {
    SCOPED_TRACE(c.bytes);
    const std::optional<Layout> layout = HardDiskLayout(c.bytes);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->fatBits, c.fatBits);
    const std::string image = Formatted("hd" + std::to_string(c.bytes) + ".img", *layout);
    const auto volume = Mounted(image);
    ASSERT_TRUE(volume);
    // Mount is given only the device, so this width comes from the image and not from the layout
    // above.
    EXPECT_EQ(volume->layout().fatBits, c.fatBits);
    EXPECT_EQ(PutFile(*volume, {"DATA.BIN"}, std::string(100000, 'x')), kOk);
    // The volume is still mounted and was not synced, so the check passes only if the file's data
    // and tables have already reached the host file.
    EXPECT_TRUE(FsckClean(image));
  }
  // One sector above 32 MiB is refused, while 32 MiB itself has a layout.
  EXPECT_FALSE(HardDiskLayout((32 << 20) + 512));
}

TEST(FatGeometryTest, ImpossibleParameterBlocksHaveNoLayout) {
  const Bpb good = DisketteFormats()[3].bpb;  // 360K
  // The unchanged block must be valid, or the refusals below would prove nothing about the one
  // field each of them changes.
  ASSERT_TRUE(LayoutOf(good));
  auto with = [&](auto change) {
    // Each change works on a fresh copy, so the cases do not add up.
    Bpb bpb = good;
    change(bpb);
    return LayoutOf(bpb).has_value();
  };
  EXPECT_FALSE(with([](Bpb& b) { b.bytesPerSector = 0; }));
  EXPECT_FALSE(with([](Bpb& b) { b.bytesPerSector = 500; }));
  EXPECT_FALSE(with([](Bpb& b) { b.sectorsPerCluster = 3; }));
  EXPECT_FALSE(with([](Bpb& b) { b.sectorsPerCluster = 0; }));
  EXPECT_FALSE(with([](Bpb& b) { b.reservedSectors = 0; }));
  EXPECT_FALSE(with([](Bpb& b) { b.fatCount = 0; }));
  EXPECT_FALSE(with([](Bpb& b) { b.sectorsPerFat = 0; }));
  EXPECT_FALSE(with([](Bpb& b) { b.rootEntries = 0; }));
  EXPECT_FALSE(with([](Bpb& b) { b.totalSectors = 10; }));  // the root lies past the end
  EXPECT_FALSE(with([](Bpb& b) { b.totalSectors = 60000; }));  // two FAT sectors cannot map it
}

}  // namespace
}  // namespace fattest
