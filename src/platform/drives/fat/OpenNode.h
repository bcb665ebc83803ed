#pragma once
// What a volume keeps of a file while handles are open on it, and what a path look-up
// finds; shared by the volume's parts, not used outside them.

#include <cstdint>
#include <vector>

#include "platform/drives/fat/Directory.h"
#include "platform/drives/fat/DirectoryEntry.h"
#include "platform/drives/fat/Volume.h"

namespace platform::fat {

struct OpenNode {
  std::uint64_t entryOffset = 0;  // where its directory entry lies in the image
  DirEntry entry;
  std::vector<std::uint32_t> clusters;
  int chainError = 0;  // the damage found in its chain when it was opened
  bool entryPending = false;  // entry holds a size or date the image's entry has yet to get
};

struct Volume::Found {
  explicit Found(Directory directory) : parent(std::move(directory)) {}
  Directory parent;                        // the directory that holds the entry
  std::size_t slot = 0;
  bool root = false;                       // the path named the root itself
  DirEntry entry;
  std::vector<std::uint32_t> ancestors;    // start clusters of the directories on the way (0 the root)
};

// Ends the run of writes of the request it lives in (ImageDevice::EndWrites) however the
// request returns.
class Volume::EndOfWrites {
 public:
  explicit EndOfWrites(ImageDevice& device) : device_(device) {}
  ~EndOfWrites() { device_.EndWrites(); }
  EndOfWrites(const EndOfWrites&) = delete;
  EndOfWrites& operator=(const EndOfWrites&) = delete;

 private:
  ImageDevice& device_;
};

}  // namespace platform::fat
