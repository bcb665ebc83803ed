// What the records of work under way (a replace, a rewrite in place) keep of an image: the
// image itself, and what a file's entry held when the record was written.

#include <string>

#include "platform/drives/fat/DirectoryEntry.h"
#include "platform/drives/image/ImageDriveMedium.h"

namespace platform::drives {

int ImageDriveMedium::MediumIdentity(std::string& identity) {
  if (!volume_) return kNotReady;
  identity = IdentitySpace() + ":" + std::to_string(image_.VolumeOffset());
  return kOk;
}

int ImageDriveMedium::EntryStamp(const DosPath& path, std::string& stamp) {
  std::uint64_t offset = 0;
  if (const int error = EntryOf(path, offset)) return error;
  fat::DirEntry entry;
  if (const int error = volume_->Stat(path, entry)) return error;
  const std::uint32_t cluster = std::uint32_t{entry.clusterHigh} << 16 | entry.cluster;
  stamp = std::to_string(offset) + ":" + fat::UnpackName(entry.name) + ":" + std::to_string(cluster) + ":" +
          std::to_string(entry.size) + ":" + std::to_string(entry.date) + ":" + std::to_string(entry.time);
  return kOk;
}

}  // namespace platform::drives
