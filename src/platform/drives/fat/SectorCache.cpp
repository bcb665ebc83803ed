#include "platform/drives/fat/SectorCache.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/drives/fat/FatErrors.h"

namespace platform::fat {

bool SectorCache::HoldsAll(std::uint64_t first, std::uint64_t end) const {
  auto it = blocks_.find(first);
  for (std::uint64_t block = first; block < end; ++block, ++it)
    if (it == blocks_.end() || it->first != block) return false;
  return true;
}

int SectorCache::ReadKept(std::uint64_t offset, void* buffer, std::size_t count) {
  if (count == 0) return device_->Read(offset, buffer, count);
  const std::uint64_t first = offset / kBlockBytes;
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
  if (to < offset + count) return device_->Read(offset, buffer, count);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(to - from));
  if (const int error = device_->Read(from, bytes.data(), bytes.size())) return error;
  std::memcpy(out, bytes.data() + (offset - from), count);
  if (blocks_.size() + (end - first) > kMostBlocks) blocks_.clear();
  for (std::uint64_t block = first; (block - first + 1) * kBlockBytes <= bytes.size(); ++block)
    std::memcpy(blocks_[block].data(), bytes.data() + (block - first) * kBlockBytes, kBlockBytes);
  return kOk;
}

int SectorCache::Write(std::uint64_t offset, const void* buffer, std::size_t count) {
  const int error = device_->Write(offset, buffer, count);
  if (count == 0 || blocks_.empty()) return error;
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  const std::uint64_t end = offset + count;
  for (auto it = blocks_.lower_bound(offset / kBlockBytes); it != blocks_.end() && it->first * kBlockBytes < end;) {
    if (error) {  // what the image holds there now is not known
      it = blocks_.erase(it);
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
  if (changed) blocks_.clear();
  return changed;
}

}  // namespace platform::fat
