// Every free cluster of a diskette can be used, whichever mount finds it free: the search
// for a free cluster reaches the highest one, and a disk fills to exactly its free clusters
// times the cluster size. Cluster counts are worked out by hand from each format's
// parameter block; mtools and fsck.fat check the image afterwards.

#include <fstream>
#include <iterator>

#include "FatFixture.h"

namespace fattest {
namespace {

// 360K: 720 sectors of 512 bytes, 1 reserved, two FATs of 2 sectors, 7 root directory
// sectors, 2 sectors a cluster: (720 - 1 - 4 - 7) / 2 = 354 clusters, numbered 2 to 355.
constexpr std::uint32_t k360Clusters = 354;
constexpr std::uint32_t k360HighestCluster = 355;
// 720K: 1440 sectors, 1 reserved, two FATs of 3 sectors, 7 root sectors, 2 a cluster:
// (1440 - 1 - 6 - 7) / 2 = 713 clusters.
constexpr std::uint32_t k720Clusters = 713;
constexpr std::uint32_t kClusterBytes = 1024;
constexpr std::size_t kFirstFatOffset = 512;  // the sector after the boot sector

std::string Bytes(std::size_t size, int seed) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + seed * 13 + i / 251) & 0xFF);
  return data;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The FAT12 entry of a cluster, read straight from the image's first FAT: 12 bits at byte
// cluster * 3 / 2, the high 12 of the pair for odd clusters.
unsigned Fat12Entry(const std::string& image, std::uint32_t cluster) {
  const std::size_t at = kFirstFatOffset + cluster * 3 / 2;
  const unsigned pair = static_cast<unsigned char>(image[at]) | (static_cast<unsigned char>(image[at + 1]) << 8);
  return cluster % 2 ? pair >> 4 : pair & 0xFFF;
}

std::string MtoolsCopyOut(testsupport::ScratchDir& scratch, const std::string& image, const std::string& name) {
  const std::string out = scratch / ("out-" + name);
  EXPECT_EQ(RunTool("mcopy", {"-n", "-i", image, "::" + name, out}).status, 0) << name;
  return ReadWhole(out);
}

TEST_F(FatImageTest, AFreshMountFindsTheHighestClusterWhenItIsTheOnlyFreeOne) {
  const std::string image = Formatted("last.img", "360K");
  {
    const auto volume = Mounted(image);
    ASSERT_TRUE(volume);
    ASSERT_EQ(volume->FreeClusters(), k360Clusters);
    ASSERT_EQ(PutFile(*volume, {"MOST.DAT"}, Bytes((k360Clusters - 1) * kClusterBytes, 1)), kOk);
    ASSERT_EQ(PutFile(*volume, {"LAST.DAT"}, Bytes(kClusterBytes, 2)), kOk);
    ASSERT_EQ(volume->Delete({"LAST.DAT"}), kOk);
    ASSERT_EQ(volume->Sync(), kOk);
  }
  // The image as the next mount finds it: every cluster taken but the highest.
  const std::string before = ReadWhole(image);
  for (std::uint32_t cluster = 2; cluster < k360HighestCluster; ++cluster)
    ASSERT_NE(Fat12Entry(before, cluster), 0u) << "cluster " << cluster << " is free";
  ASSERT_EQ(Fat12Entry(before, k360HighestCluster), 0u);

  const std::string data = Bytes(kClusterBytes, 3);
  {
    const auto volume = Mounted(image);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->FreeClusters(), 1u);
    File file;
    ASSERT_EQ(volume->Create({"NEW.DAT"}, 0, kStamp, file), kOk);
    std::size_t written = 0;
    EXPECT_EQ(volume->Write(file, 0, data.data(), data.size(), written, kStamp), kOk);
    EXPECT_EQ(written, data.size()) << "the highest cluster was never used";
    volume->Close(file);
    EXPECT_EQ(volume->FreeClusters(), 0u);
    ASSERT_EQ(volume->Sync(), kOk);
  }
  const std::string after = ReadWhole(image);
  EXPECT_EQ(Fat12Entry(after, k360HighestCluster), 0xFFFu);  // the new file's one cluster, its chain's end
  EXPECT_EQ(MtoolsCopyOut(scratch_, image, "NEW.DAT"), data);
  EXPECT_EQ(MtoolsCopyOut(scratch_, image, "MOST.DAT"), Bytes((k360Clusters - 1) * kClusterBytes, 1));
  EXPECT_TRUE(FsckClean(image));
}

TEST_F(FatImageTest, ARemountedDiskFillsToExactlyItsFreeClusters) {
  const std::string image = Formatted("fill.img", "720K");
  const std::string first = Bytes(100, 4);  // one cluster
  {
    const auto volume = Mounted(image);
    ASSERT_TRUE(volume);
    ASSERT_EQ(PutFile(*volume, {"FIRST.TXT"}, first), kOk);
    ASSERT_EQ(volume->Sync(), kOk);
  }
  const std::size_t room = (k720Clusters - 1) * kClusterBytes;
  const std::string data = Bytes(room + 1, 5);  // one byte more than there is room for
  {
    const auto volume = Mounted(image);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->FreeClusters(), k720Clusters - 1);
    File file;
    ASSERT_EQ(volume->Create({"FILL.DAT"}, 0, kStamp, file), kOk);
    std::size_t written = 0;
    EXPECT_EQ(volume->Write(file, 0, data.data(), data.size(), written, kStamp), kOk);
    EXPECT_EQ(written, room);
    EXPECT_EQ(volume->FreeClusters(), 0u);
    volume->Close(file);
    ASSERT_EQ(volume->Sync(), kOk);
  }
  EXPECT_EQ(MtoolsCopyOut(scratch_, image, "FILL.DAT"), data.substr(0, room));
  EXPECT_EQ(MtoolsCopyOut(scratch_, image, "FIRST.TXT"), first);
  const testsupport::RunResult listing = RunTool("mdir", {"-i", image, "::"});
  EXPECT_NE(listing.out.find(" 0 bytes free"), std::string::npos) << listing.out;
  EXPECT_TRUE(FsckClean(image));
}

}  // namespace
}  // namespace fattest
