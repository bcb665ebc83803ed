#pragma once
// Disk figures: the diskette formats a drive can be given, the space their files take,
// and the figures of a host file system as DOS could show them.

#include <cstdint>
#include <string_view>

namespace platform::drives {

inline constexpr std::uint32_t kSectorBytes = 512;
inline constexpr std::uint32_t kMaxSectorsPerCluster = 64;
inline constexpr std::uint32_t kMaxClusters = 65535;
inline constexpr std::uint32_t kDirectoryEntryBytes = 32;

struct DiskFormat {
  std::string_view name;            // as given in a mapping: 360K, 1.44M ...
  std::uint32_t sectorsPerCluster;
  std::uint32_t dataClusters;       // clusters left for files after boot sector, FATs, root
  std::uint32_t rootEntries;        // fixed size of the root directory
  std::uint32_t ClusterBytes() const { return sectorsPerCluster * kSectorBytes; }
  std::uint64_t DataBytes() const { return std::uint64_t{dataClusters} * ClusterBytes(); }
};

// The format for a size name (case does not matter), or null when there is none.
const DiskFormat* FindDiskFormat(std::string_view sizeName);
// The size names, for messages: "160K, 180K, ..."
std::string_view DiskFormatNames();

// What the files beneath a drive's directory take on a disk of that format.
struct DiskUsage {
  std::uint64_t usedClusters = 0;
  std::uint32_t rootEntries = 0;
};
// Walks the tree beneath rootFd (an open directory): each file takes whole clusters, each
// subdirectory at least one cluster and one more per cluster's worth of its 32-byte
// entries ("." and ".." included); the root has its fixed entries. Stops counting once the
// disk would be full.
DiskUsage MeasureUsage(int rootFd, const DiskFormat& format);
// Clusters a directory of that many entries (besides "." and "..") takes.
std::uint64_t DirectoryClusters(std::uint64_t entries, const DiskFormat& format);
std::uint64_t FileClusters(std::uint64_t bytes, const DiskFormat& format);

struct HostFigures {
  std::uint32_t sectorsPerCluster = 0;
  std::uint32_t totalClusters = 0;
  std::uint32_t freeClusters = 0;
};
// A host file system's total and free bytes as DOS figures: 512-byte sectors, the fewest
// sectors per cluster (at most 64) that keep the count within 65,535 clusters, counts held
// there, so the disk never shows 2 GB or more.
HostFigures HostDiskFigures(std::uint64_t totalBytes, std::uint64_t freeBytes);

}  // namespace platform::drives
