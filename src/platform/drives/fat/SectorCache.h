#pragma once
// The device of a mounted volume with its directories kept in memory: what is read with
// ReadKept (the directories, each time a request looks a path up) is kept, block by block,
// and every write through this device goes to the image first and then into the kept
// blocks it covers, so that they always hold what the image holds as far as this program
// wrote it. A look that finds the image changed by another program forgets them all, as
// the volume itself must be read afresh then. Other reads (file data) are not kept.

#include <array>
#include <cstdint>
#include <map>
#include <memory>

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
  int Sync() override { return device_->Sync(); }
  bool ChangedOutside() override;
  void EndWrites() override { device_->EndWrites(); }

  // Reads as Read does, from the kept blocks where they hold the whole range; else from
  // the device, keeping the blocks read.
  int ReadKept(std::uint64_t offset, void* buffer, std::size_t count);
  std::size_t KeptBlocks() const { return blocks_.size(); }

 private:
  static constexpr std::size_t kBlockBytes = 512;
  // More than this (4 MiB, the directories of a large hard-disk partition) and the kept
  // blocks start afresh.
  static constexpr std::size_t kMostBlocks = 8192;
  using Block = std::array<std::uint8_t, kBlockBytes>;
  bool HoldsAll(std::uint64_t first, std::uint64_t end) const;

  std::unique_ptr<ImageDevice> device_;
  std::map<std::uint64_t, Block> blocks_;  // by block number (offset / kBlockBytes)
};

}  // namespace platform::fat
