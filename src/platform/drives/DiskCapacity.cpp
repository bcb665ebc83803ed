/*
 * Works out disk figures in clusters, for the diskette formats and for host file systems. The
 * formats are derived at compile time from kDisketteTypes, and FindDiskFormat hands out pointers
 * into that static table. MeasureUsage starts a recursive walk in which all levels add to one
 * DiskUsage, while each level returns its own entry count so that its parent can charge for the
 * directory itself. HostDiskFigures stands apart and only scales byte totals.
 */
#include "platform/drives/DiskCapacity.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "platform/drives/DisketteTypes.h"
#include "platform/drives/MediumRecord.h"
#include "platform/pc/AsciiCase.h"

namespace platform::drives {

namespace {

template <std::size_t... I>
constexpr std::array<DiskFormat, kDisketteTypes.size()> FormatsOf(std::index_sequence<I...>) {
  return {{DiskFormat{kDisketteTypes[I].name, kDisketteTypes[I].sectorsPerCluster, kDisketteTypes[I].DataClusters(),
                      kDisketteTypes[I].rootEntries}...}};
}
constexpr auto kFormats = FormatsOf(std::make_index_sequence<kDisketteTypes.size()>());

constexpr int kMaxDepth = 64;

// Adds what the directory open at fd holds; answers its number of entries.
std::uint64_t MeasureDirectory(int fd, const DiskFormat& format, DiskUsage& usage, int depth) {
  // On success the stream owns fd and closedir releases it; on failure fd is still ours and must
  // be closed here.
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return 0;
  }
  std::uint64_t entries = 0;
  while (const dirent* entry = readdir(dir)) {
    // A total above dataClusters means the disk is full. The sum is then partial, and so may be
    // the entry counts.
    if (usage.usedClusters > format.dataClusters) break;
    if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
    // The medium record is left out only at the top level; the same name deeper down counts as an
    // ordinary file.
    if (depth == 0 && IsMediumRecord(entry->d_name)) continue;
    struct stat info;
    if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(info.st_mode)) {
      ++entries;
      usage.usedClusters += FileClusters(static_cast<std::uint64_t>(info.st_size), format);
    } else if (S_ISDIR(info.st_mode)) {
      ++entries;
      // A directory at this depth counts as an entry of its parent but adds no clusters, which
      // bounds the recursion and the open descriptors.
      if (depth >= kMaxDepth) continue;
      const int child = openat(dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) continue;
      const std::uint64_t childEntries = MeasureDirectory(child, format, usage, depth + 1);
      usage.usedClusters += DirectoryClusters(childEntries, format);
    } else if (S_ISLNK(info.st_mode)) {
      ++entries;  // its entry; what it points to is counted where it lies
    }
  }
  closedir(dir);
  return entries;
}

}  // namespace

const DiskFormat* FindDiskFormat(std::string_view sizeName) {
  for (const DiskFormat& format : kFormats)
    if (SameIgnoringCase(format.name, sizeName)) return &format;
  return nullptr;
}

std::string_view DiskFormatNames() {
  // Built on the first call and kept for the program's life, so the returned view stays valid.
  static const std::string names = [] {
    std::string text;
    for (const DiskFormat& format : kFormats) text += (text.empty() ? "" : ", ") + std::string(format.name);
    return text;
  }();
  return names;
}

std::uint64_t FileClusters(std::uint64_t bytes, const DiskFormat& format) {
  // Rounds up: with 1024-byte clusters, 1025 bytes take 2 clusters and an empty file takes none.
  return (bytes + format.ClusterBytes() - 1) / format.ClusterBytes();
}

std::uint64_t DirectoryClusters(std::uint64_t entries, const DiskFormat& format) {
  // The 2 stands for "." and "..": with 1024-byte clusters, 30 entries fill exactly one cluster
  // and 31 need a second.
  const std::uint64_t bytes = (entries + 2) * kDirectoryEntryBytes;
  return std::max<std::uint64_t>(1, (bytes + format.ClusterBytes() - 1) / format.ClusterBytes());
}

DiskUsage MeasureUsage(int rootFd, const DiskFormat& format) {
  DiskUsage usage;
  // Opens a descriptor of its own, because the walk closes the one it is given and rootFd must
  // stay open for the caller.
  const int fd = openat(rootFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return usage;
  usage.rootEntries = static_cast<std::uint32_t>(MeasureDirectory(fd, format, usage, 0));
  return usage;
}

HostFigures HostDiskFigures(std::uint64_t totalBytes, std::uint64_t freeBytes) {
  HostFigures figures;
  std::uint32_t sectors = 1;
  // Doubles the cluster until the count fits: 104,857,600 bytes give 204,800, then 102,400, then
  // 51,200 clusters, ending at 4 sectors. At 64 sectors it stops, and the count is capped below.
  while (sectors < kMaxSectorsPerCluster && totalBytes / (std::uint64_t{sectors} * kSectorBytes) > kMaxClusters)
    sectors *= 2;
  const std::uint64_t clusterBytes = std::uint64_t{sectors} * kSectorBytes;
  figures.sectorsPerCluster = sectors;
  figures.totalClusters = static_cast<std::uint32_t>(std::min<std::uint64_t>(totalBytes / clusterBytes, kMaxClusters));
  figures.freeClusters =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(freeBytes / clusterBytes, figures.totalClusters));
  return figures;
}

}  // namespace platform::drives
