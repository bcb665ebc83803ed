#pragma once
// The file allocation table, held in memory while a volume is mounted: entries read and
// changed here, written back to every copy on the disk by Flush (so the copies stay equal),
// and given back to what the disk holds by Rollback when a request fails half-way. Chains
// are walked with every step checked: a chain that loops, leaves the disk, runs into a free
// or bad cluster or merges into another chain is damage, never followed blindly.

#include <cstdint>
#include <vector>

#include "platform/drives/fat/Geometry.h"
#include "platform/drives/fat/ImageDevice.h"

namespace platform::fat {

class FatTable {
 public:
  // Reads the FAT, each sector from the first copy that can be read.
  int Load(ImageDevice& device, const Layout& layout);
  // A table of free clusters for a fresh file system, with the media byte in entry 0; the
  // next Flush writes it whole.
  void Clear(const Layout& layout);

  std::uint32_t Get(std::uint32_t cluster) const;
  void Set(std::uint32_t cluster, std::uint32_t value);
  std::uint32_t EndMark() const { return bits_ == 12 ? 0xFFF : 0xFFFF; }
  bool IsEnd(std::uint32_t value) const { return value >= (bits_ == 12 ? 0xFF8u : 0xFFF8u); }
  bool InRange(std::uint32_t cluster) const { return cluster >= 2 && cluster <= last_; }

  std::uint32_t FreeCount() const { return free_; }
  std::uint32_t ClusterCount() const { return last_ - 1; }
  // The next free cluster after the last one handed out (wrapping round), or 0 when the
  // disk is full. Does not take it.
  std::uint32_t FindFree() const;
  // Takes a free cluster as the end of a chain, linked after previous when it is not 0.
  // 0 when there is none.
  std::uint32_t Allocate(std::uint32_t previous);
  // Frees the chain from cluster on (already checked by Chain).
  void FreeChain(const std::vector<std::uint32_t>& clusters, std::size_t from);

  // The clusters of the chain that starts at start, checked: kSectorNotFound for a cluster
  // outside the disk, kReadFault for a loop, a free, reserved or bad entry inside the chain,
  // a chain that another one runs into, or one that more than one directory entry names.
  int Chain(std::uint32_t start, std::vector<std::uint32_t>& clusters) const;

  // The directory entries that name each cluster as their start ("." and ".." aside),
  // counted by the volume when it mounts and kept as entries come and go.
  void AddOwner(std::uint32_t start) {
    if (InRange(start)) ++owners_[start];
  }
  void DropOwner(std::uint32_t start) {
    if (InRange(start) && owners_[start]) --owners_[start];
  }

  bool Dirty() const;
  int Flush(ImageDevice& device);
  void Rollback();

 private:
  void MarkDirty(std::size_t byte);
  void Recount();
  std::uint32_t Decode(const std::vector<std::uint8_t>& bytes, std::uint32_t cluster) const;

  Layout layout_;
  int bits_ = 12;
  std::uint32_t last_ = 1;
  std::vector<std::uint8_t> bytes_;      // the FAT as it is now
  std::vector<std::uint8_t> committed_;  // the FAT as the disk holds it
  std::vector<bool> dirtySectors_;
  std::vector<std::uint32_t> inDegree_;  // how many FAT entries point at each cluster
  std::vector<std::uint32_t> owners_;    // how many directory entries start at each cluster
  std::uint32_t free_ = 0;
  std::uint32_t hint_ = 2;
};

}  // namespace platform::fat
