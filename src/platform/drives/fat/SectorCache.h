#pragma once
// The device of a mounted volume with its directories kept in memory: what is read with
// ReadKept (the directories, each time a request looks a path up) is kept, block by block,
// and every write through this device goes to the image first and then into the kept
// blocks it covers, so that they always hold what the image holds as far as this program
// wrote it. A look that finds the image changed by another program forgets them all, as
// the volume itself must be read afresh then. Other reads (file data) are not kept.
//
// A write may also be owed (WriteLater): made in the kept blocks only, so that every read
// through the cache sees it, it reaches the image first thing in the next run of writes
// that goes through the cache, before that run's own writes (and not at all where that
// run writes the same bytes over it). When that run is refused for another program's
// change, the owed writes are handed to the placement the volume gave (under the run's
// lock, with what the image holds then) and the kept blocks forgotten; a look that finds
// such a change first drops them with the kept blocks.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/drives/fat/ImageDevice.h"

namespace platform::fat {

class SectorCache final : public ImageDevice {
 public:
  explicit SectorCache(std::unique_ptr<ImageDevice> device) : device_(std::move(device)) {}

  std::uint64_t Size() const override { return device_->Size(); }
  bool ReadOnly() const override { return device_->ReadOnly(); }
  int Read(std::uint64_t offset, void* buffer, std::size_t count) override {
    return device_->Read(offset, buffer, count);
  }
  int Write(std::uint64_t offset, const void* buffer, std::size_t count) override;
  int Sync() override;
  bool ChangedOutside() override;
  void EndWrites() override { device_->EndWrites(); }
  int BeginReads(bool fresh) override { return device_->BeginReads(fresh); }
  void EndReads() override { device_->EndReads(); }

  // Reads as Read does, from the kept blocks where they hold the whole range; else from
  // the device, keeping the blocks read.
  int ReadKept(std::uint64_t offset, void* buffer, std::size_t count);
  std::size_t KeptBlocks() const { return blocks_.size(); }

  // Writes into the kept blocks only, owed to the image, where they hold the whole range;
  // elsewhere it is written at once, as Write writes it.
  int WriteLater(std::uint64_t offset, const void* buffer, std::size_t count);
  struct OwedWrite {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes;
  };
  std::size_t OwedWrites() const { return owed_.size(); }
  // What is done with the owed writes when a run that would have written them is refused
  // for another program's change: given the device under the cache, under the run lock
  // (ImageDevice::PlaceAfterChange). They are owed no longer either way.
  using Placement = std::function<int(ImageDevice& device, const std::vector<OwedWrite>& owed)>;
  void PlaceOwedWith(Placement placement) { placement_ = std::move(placement); }

 private:
  static constexpr std::size_t kBlockBytes = 512;
  // More than this (4 MiB, the directories of a large hard-disk partition) and the kept
  // blocks start afresh.
  static constexpr std::size_t kMostBlocks = 8192;
  using Block = std::array<std::uint8_t, kBlockBytes>;
  bool HoldsAll(std::uint64_t first, std::uint64_t end) const;
  int ReadKeptBlocks(std::uint64_t offset, void* buffer, std::size_t count);
  bool HoldsOwed(std::uint64_t block) const;
  // The owed writes that [offset, offset + count) does not cover whole, in the order made.
  int WriteOwedBefore(std::uint64_t offset, std::size_t count);
  void DropOwedWithin(std::uint64_t offset, std::size_t count);
  void ForgetKeptBlocks();

  std::unique_ptr<ImageDevice> device_;
  std::map<std::uint64_t, Block> blocks_;  // by block number (offset / kBlockBytes)
  std::vector<OwedWrite> owed_;
  Placement placement_;
  // The last range ReadKept answered whole, in one piece, following every write through
  // the cache: the same range again (a request reads its directory more than once) is one
  // copy. Dropped with the kept blocks and after a failed write.
  static constexpr std::size_t kMostLastBytes = 64 * 1024;  // a 2,048-entry directory
  std::uint64_t lastOffset_ = 0;
  std::vector<std::uint8_t> last_;
  void FollowInLast(std::uint64_t offset, const void* buffer, std::size_t count);
};

}  // namespace platform::fat
