/*
 * Keeps copies of blocks read from a device and holds back writes that may wait. ReadKept looks in
 * the last short range read, then in the kept blocks, then asks the device. WriteLater changes the
 * kept copies at once and notes the bytes as owed; Write, and Sync through it, brings the owed
 * bytes to the device ahead of its own, except those it overwrites whole. Until then the blocks
 * under an owed write must stay kept, or reads would see the image's older bytes.
 */
#include "platform/drives/fat/SectorCache.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/drives/fat/FatErrors.h"

namespace platform::fat {

// Walks the map and the block numbers in step, relying on the map's order, so that only the first
// block needs a look-up.
bool SectorCache::HoldsAll(std::uint64_t first, std::uint64_t end) const {
  auto it = blocks_.find(first);
  for (std::uint64_t block = first; block < end; ++block, ++it)
    if (it == blocks_.end() || it->first != block) return false;
  return true;
}

int SectorCache::ReadKept(std::uint64_t offset, void* buffer, std::size_t count) {
  if (count == 0) return device_->Read(offset, buffer, count);
  // Compares by subtraction, so no sum can overflow. With 512 bytes kept from 1024, a read of 100
  // at 1100 starts 76 in, and 100 of the 436 left are enough. An empty last_ never matches, as
  // count is not 0 here.
  if (offset >= lastOffset_ && offset - lastOffset_ <= last_.size() && count <= last_.size() - (offset - lastOffset_)) {
    std::memcpy(buffer, last_.data() + (offset - lastOffset_), count);
    return kOk;
  }
  const int error = ReadKeptBlocks(offset, buffer, count);
  if (!error && count <= kMostLastBytes) {
    lastOffset_ = offset;
    last_.assign(static_cast<const std::uint8_t*>(buffer), static_cast<const std::uint8_t*>(buffer) + count);
  }
  return error;
}

// Keeps last_ equal to what a read should see, since ReadKept asks it before the blocks. With 512
// to 1024 kept, a write of 200 bytes at 900 changes the 124 bytes from 900 on.
void SectorCache::FollowInLast(std::uint64_t offset, const void* buffer, std::size_t count) {
  const std::uint64_t end = lastOffset_ + last_.size();
  if (last_.empty() || offset >= end || offset + count <= lastOffset_) return;
  const std::uint64_t from = std::max(offset, lastOffset_), to = std::min(offset + count, end);
  std::memcpy(last_.data() + (from - lastOffset_), static_cast<const std::uint8_t*>(buffer) + (from - offset),
              static_cast<std::size_t>(to - from));
}

int SectorCache::ReadKeptBlocks(std::uint64_t offset, void* buffer, std::size_t count) {
  const std::uint64_t first = offset / kBlockBytes;
  // Rounded up, so end is one past the last block touched.
  const std::uint64_t end = (offset + count + kBlockBytes - 1) / kBlockBytes;
  auto* out = static_cast<std::uint8_t*>(buffer);
  // From the kept blocks as far as they go on without a gap: all of the range, or a read.
  std::uint64_t done = 0;
  auto it = blocks_.find(first);
  for (std::uint64_t block = first; block < end && it != blocks_.end() && it->first == block; ++block, ++it) {
    const std::uint64_t at = offset + done;
    const std::size_t within = static_cast<std::size_t>(at % kBlockBytes);
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes - within, count - done));
    std::memcpy(out + done, it->second.data() + within, length);
    done += length;
  }
  if (done == count) return kOk;
  // The whole blocks around the range, as far as the image goes; a range past its end
  // answers as the device does.
  const std::uint64_t from = first * kBlockBytes;
  const std::uint64_t to = std::min<std::uint64_t>(end * kBlockBytes, device_->Size());
  // Bytes copied out above do not matter here, as the caller gets the device's answer for the
  // whole range.
  if (to < offset + count) return device_->Read(offset, buffer, count);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(to - from));
  if (const int error = device_->Read(from, bytes.data(), bytes.size())) return error;
  // Room is made before the new blocks go in. Blocks with owed writes survive this, so the count
  // can still pass kMostBlocks.
  if (blocks_.size() + (end - first) > kMostBlocks) ForgetKeptBlocks();
  // The blocks already kept stay as they are (they may hold owed writes); the others are kept.
  for (std::uint64_t block = first; (block - first + 1) * kBlockBytes <= bytes.size(); ++block) {
    const auto [it, added] = blocks_.try_emplace(block);
    std::uint8_t* at = bytes.data() + (block - first) * kBlockBytes;
    if (added) {
      std::memcpy(it->second.data(), at, kBlockBytes);
    } else {
      // The kept copy may be newer than the image, so it goes over the bytes just read before they
      // reach the caller.
      std::memcpy(at, it->second.data(), kBlockBytes);
    }
  }
  std::memcpy(out, bytes.data() + (offset - from), count);
  return kOk;
}

bool SectorCache::HoldsOwed(std::uint64_t block) const {
  const std::uint64_t start = block * kBlockBytes, end = start + kBlockBytes;
  return std::any_of(owed_.begin(), owed_.end(), [&](const OwedWrite& owed) {
    return owed.offset < end && owed.offset + owed.bytes.size() > start;
  });
}

// All of them but those that hold an owed write, which must stay what reads see.
void SectorCache::ForgetKeptBlocks() {
  for (auto it = blocks_.begin(); it != blocks_.end();) it = HoldsOwed(it->first) ? std::next(it) : blocks_.erase(it);
}

// A write waits only when each block it touches is kept, because reads must see it meanwhile;
// otherwise it goes out now through Write. An answer of kOk for a waiting write says nothing of
// the device, whose error comes from a later Write or Sync.
int SectorCache::WriteLater(std::uint64_t offset, const void* buffer, std::size_t count) {
  const std::uint64_t first = offset / kBlockBytes;
  const std::uint64_t end = (offset + count + kBlockBytes - 1) / kBlockBytes;
  if (count == 0 || !HoldsAll(first, end)) return Write(offset, buffer, count);
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  // Owns a copy of the bytes, so the caller's buffer may go. Later writes to the same place are
  // appended and so reach the device later.
  owed_.push_back(OwedWrite{offset, std::vector<std::uint8_t>(in, in + count)});
  FollowInLast(offset, buffer, count);
  for (auto it = blocks_.find(first); it != blocks_.end() && it->first < end; ++it) {
    const std::uint64_t start = it->first * kBlockBytes;
    const std::uint64_t from = std::max(start, offset), to = std::min(start + kBlockBytes, offset + count);
    std::memcpy(it->second.data() + (from - start), in + (from - offset), static_cast<std::size_t>(to - from));
  }
  return kOk;
}

namespace {

bool Covers(std::uint64_t offset, std::size_t count, const SectorCache::OwedWrite& owed) {
  return owed.offset >= offset && owed.offset + owed.bytes.size() <= offset + count;
}

}  // namespace

// Leaves out the owed writes that the coming write overwrites whole. On an error those already
// written are off the list, while the failed one and those after it stay owed.
int SectorCache::WriteOwedBefore(std::uint64_t offset, std::size_t count) {
  for (auto it = owed_.begin(); it != owed_.end();) {
    if (Covers(offset, count, *it)) {
      ++it;
      continue;
    }
    if (const int error = device_->Write(it->offset, it->bytes.data(), it->bytes.size())) return error;
    it = owed_.erase(it);
  }
  return kOk;
}

void SectorCache::DropOwedWithin(std::uint64_t offset, std::size_t count) {
  std::erase_if(owed_, [&](const OwedWrite& owed) { return Covers(offset, count, owed); });
}

// With a count of 0 no owed write is covered, so the call just brings out what is owed; Sync uses
// it so.
int SectorCache::Write(std::uint64_t offset, const void* buffer, std::size_t count) {
  int error = owed_.empty() ? kOk : WriteOwedBefore(offset, count);
  if (!error) error = device_->Write(offset, buffer, count);
  // Dropped only after the write succeeded; had it failed, the covered bytes would still be owed.
  if (!error && !owed_.empty()) DropOwedWithin(offset, count);
  if (error == kInvalidDiskChange && !owed_.empty()) {
    // Refused for another program's change before the owed writes reached the image.
    const std::vector<OwedWrite> owed = std::move(owed_);
    owed_.clear();
    blocks_.clear();
    last_.clear();
    // The placement gets the owed writes to place on the changed image. Its result is not passed
    // on: the caller still gets kInvalidDiskChange, as its own write was not done.
    if (placement_) device_->PlaceAfterChange([&](ImageDevice& device) { return placement_(device, owed); });
    return error;
  }
  if (error) {
    last_.clear();
  } else if (count > 0) {
    FollowInLast(offset, buffer, count);
  }
  if (count == 0 || blocks_.empty()) return error;
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  const std::uint64_t end = offset + count;
  // Starts at the block that holds offset, or the next one kept. Blocks not kept are passed over,
  // as a write adds none. The step is taken in the body because erase gives the next position
  // itself.
  for (auto it = blocks_.lower_bound(offset / kBlockBytes); it != blocks_.end() && it->first * kBlockBytes < end;) {
    if (error) {  // what the image holds there now is not known; an owed write's block stays as owed
      it = HoldsOwed(it->first) ? std::next(it) : blocks_.erase(it);
      continue;
    }
    const std::uint64_t start = it->first * kBlockBytes;
    const std::uint64_t from = std::max(start, offset), to = std::min(start + kBlockBytes, end);
    std::memcpy(it->second.data() + (from - start), in + (from - offset), static_cast<std::size_t>(to - from));
    ++it;
  }
  return error;
}

bool SectorCache::ChangedOutside() {
  const bool changed = device_->ChangedOutside();
  if (changed) {
    // All three go together: a range left in last_ would answer reads before the device is asked.
    blocks_.clear();
    last_.clear();
    owed_.clear();  // worked out on directories that are no longer the image's
  }
  return changed;
}

// Owed writes first, as a run of their own.
int SectorCache::Sync() {
  if (!owed_.empty()) {
    const int error = Write(0, nullptr, 0);
    // The run is ended before the error is looked at, so that a failed write does not leave it
    // open.
    device_->EndWrites();
    if (error) return error;
  }
  return device_->Sync();
}

}  // namespace platform::fat
