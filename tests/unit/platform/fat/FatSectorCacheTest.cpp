// The kept sectors under a volume: what ReadKept answers is what the image holds, after
// writes through the cache (whole blocks, parts of blocks, a failed write) and after a
// look that finds another program's change.

#include <gtest/gtest.h>

#include <numeric>

#include "FatFixture.h"
#include "platform/drives/fat/SectorCache.h"

namespace fattest {
namespace {

std::vector<std::uint8_t> Counting(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

// The device a cache sits on, seen from the test: its bytes, and a look that says
// "changed" once after Touch.
class WatchedImage final : public ImageDevice {
 public:
  explicit WatchedImage(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool ReadOnly() const override { return refuseWrites; }
  int Read(std::uint64_t offset, void* buffer, std::size_t count) override {
    ++reads;
    if (offset > bytes_.size() || count > bytes_.size() - offset) return kSectorNotFound;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, static_cast<std::uint8_t*>(buffer));
    return kOk;
  }
  int Write(std::uint64_t offset, const void* buffer, std::size_t count) override {
    if (refuseWrites) return kWriteFault;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    std::copy(in, in + count, bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    return kOk;
  }
  int Sync() override { return kOk; }
  bool ChangedOutside() override { return std::exchange(touched, false); }

  bool refuseWrites = false;
  bool touched = false;
  int reads = 0;

 private:
  std::vector<std::uint8_t>& bytes_;
};

struct CacheOnImage {
  std::vector<std::uint8_t> bytes = Counting(8 * 512 + 100);  // a short last block
  WatchedImage* image = nullptr;
  std::unique_ptr<SectorCache> cache;
  CacheOnImage() {
    auto device = std::make_unique<WatchedImage>(bytes);
    image = device.get();
    cache = std::make_unique<SectorCache>(std::move(device));
  }
  std::vector<std::uint8_t> Kept(std::uint64_t offset, std::size_t count) {
    std::vector<std::uint8_t> out(count);
    EXPECT_EQ(cache->ReadKept(offset, out.data(), count), kOk);
    return out;
  }
  std::vector<std::uint8_t> Held(std::uint64_t offset, std::size_t count) const {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.begin() + static_cast<std::ptrdiff_t>(offset + count)};
  }
};

TEST(FatSectorCacheTest, KeptBlocksAreReadOnceAndFollowEveryWrite) {
  CacheOnImage disk;
  EXPECT_EQ(disk.Kept(1000, 1200), disk.Held(1000, 1200));  // blocks 1 to 4, not aligned
  EXPECT_EQ(disk.cache->KeptBlocks(), 4u);
  const int reads = disk.image->reads;
  EXPECT_EQ(disk.Kept(1024, 512), disk.Held(1024, 512));
  EXPECT_EQ(disk.image->reads, reads);  // answered from memory

  // A write over the end of one kept block and the start of the next, one that covers a
  // kept block whole, and one beside them that touches none.
  const std::vector<std::uint8_t> a(40, 0xAA), b(600, 0xBB), c(10, 0xCC);
  ASSERT_EQ(disk.cache->Write(1530, a.data(), a.size()), kOk);
  ASSERT_EQ(disk.cache->Write(1990, b.data(), b.size()), kOk);
  ASSERT_EQ(disk.cache->Write(100, c.data(), c.size()), kOk);
  EXPECT_EQ(disk.Kept(1024, 512), disk.Held(1024, 512));  // the range read last, again
  EXPECT_EQ(disk.Kept(512, 2048), disk.Held(512, 2048));
  EXPECT_EQ(disk.image->reads, reads);
  EXPECT_EQ(disk.bytes[1530], 0xAA);
  EXPECT_EQ(disk.bytes[2589], 0xBB);

  // A write that fails leaves what the image holds unknown: read again.
  disk.image->refuseWrites = true;
  EXPECT_EQ(disk.cache->Write(2048, c.data(), c.size()), kWriteFault);
  disk.image->refuseWrites = false;
  EXPECT_EQ(disk.Kept(2048, 512), disk.Held(2048, 512));
  EXPECT_EQ(disk.image->reads, reads + 1);
}

TEST(FatSectorCacheTest, AnOutsideChangeForgetsTheKeptBlocks) {
  CacheOnImage disk;
  EXPECT_EQ(disk.Kept(0, 1024), disk.Held(0, 1024));
  disk.bytes[10] = 0x55;  // another program writes
  EXPECT_FALSE(disk.cache->ChangedOutside());  // not yet seen: the kept block stands
  EXPECT_NE(disk.Kept(0, 1024), disk.Held(0, 1024));
  disk.image->touched = true;
  EXPECT_TRUE(disk.cache->ChangedOutside());
  EXPECT_EQ(disk.cache->KeptBlocks(), 0u);
  EXPECT_EQ(disk.Kept(0, 1024), disk.Held(0, 1024));
}

// A write owed (WriteLater) is what every read through the cache answers at once, and
// reaches the image with the next write (before it), unless that write covers it whole; one
// where nothing is kept goes at once; a failed write keeps it owed; a look that finds
// another program's change drops it.
TEST(FatSectorCacheTest, AnOwedWriteIsSeenAtOnceAndReachesTheImageWithTheNextWrite) {
  CacheOnImage disk;
  const std::vector<std::uint8_t> before = disk.Held(0, 1024);
  EXPECT_EQ(disk.Kept(0, 1024), before);
  const std::vector<std::uint8_t> owed(32, 0x11), elsewhere(32, 0x22), over(64, 0x33), next(10, 0x44);
  ASSERT_EQ(disk.cache->WriteLater(40, owed.data(), owed.size()), kOk);
  EXPECT_EQ(disk.Held(0, 1024), before);  // not on the image yet
  std::vector<std::uint8_t> seen = before;
  std::copy(owed.begin(), owed.end(), seen.begin() + 40);
  EXPECT_EQ(disk.Kept(0, 1024), seen);
  EXPECT_EQ(disk.Kept(32, 64), std::vector<std::uint8_t>(seen.begin() + 32, seen.begin() + 96));
  // Block 5 is not kept: written at once, and the owed write with it, first.
  ASSERT_EQ(disk.cache->WriteLater(3000, elsewhere.data(), elsewhere.size()), kOk);
  EXPECT_EQ(disk.Held(3000, 32), elsewhere);
  EXPECT_EQ(disk.Held(0, 1024), seen);
  EXPECT_EQ(disk.cache->OwedWrites(), 0u);

  ASSERT_EQ(disk.cache->WriteLater(80, owed.data(), owed.size()), kOk);
  disk.image->refuseWrites = true;
  EXPECT_EQ(disk.cache->Write(2000, next.data(), next.size()), kWriteFault);
  disk.image->refuseWrites = false;
  EXPECT_EQ(disk.cache->OwedWrites(), 1u);
  EXPECT_EQ(disk.Kept(80, 32), owed);
  ASSERT_EQ(disk.cache->Write(64, over.data(), over.size()), kOk);  // covers it whole
  EXPECT_EQ(disk.cache->OwedWrites(), 0u);
  EXPECT_EQ(disk.Held(64, 64), over);
  EXPECT_EQ(disk.Kept(64, 64), over);

  ASSERT_EQ(disk.cache->WriteLater(200, owed.data(), owed.size()), kOk);
  disk.image->touched = true;
  EXPECT_TRUE(disk.cache->ChangedOutside());
  EXPECT_EQ(disk.cache->OwedWrites(), 0u);
  EXPECT_EQ(disk.Kept(0, 1024), disk.Held(0, 1024));
  EXPECT_NE(disk.Held(200, 32), owed);
}

TEST(FatSectorCacheTest, TheShortLastBlockAndRangesPastTheEnd) {
  CacheOnImage disk;
  EXPECT_EQ(disk.Kept(8 * 512, 100), disk.Held(8 * 512, 100));
  std::vector<std::uint8_t> out(200);
  EXPECT_EQ(disk.cache->ReadKept(8 * 512, out.data(), out.size()), kSectorNotFound);
  EXPECT_EQ(disk.cache->ReadKept(9 * 512, out.data(), 1), kSectorNotFound);
  EXPECT_EQ(disk.Kept(7 * 512, 612), disk.Held(7 * 512, 612));
}

}  // namespace
}  // namespace fattest
