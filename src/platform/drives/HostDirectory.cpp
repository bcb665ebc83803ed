#include "platform/drives/HostDirectory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "platform/drives/DosAttribXattr.h"
#include "platform/drives/DosTime.h"
#include "platform/drives/SafePath.h"
#include "platform/drives/MediumRecord.h"

namespace platform::drives {

namespace {

constexpr std::uint8_t kXattrBits = kAttrHidden | kAttrSystem | kAttrArchive;

// A symlink is shown when it resolves beneath the root to a file or a directory.
bool LinkShown(int rootFd, const std::string& rel, struct stat* target) {
  const int fd = OpenBeneath(rootFd, rel, O_PATH);
  if (fd < 0) return false;
  struct stat local;
  struct stat& info = target ? *target : local;
  const bool ok = fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode));
  close(fd);
  return ok;
}

// The user.DOSATTRIB bits last read per file, kept while the file's change time stays the
// same (setting an extended attribute changes it), so a directory read again costs no
// more than its stats.
struct StoredBits {
  std::int64_t ctimeSeconds;
  long ctimeNanoseconds;
  bool present;
  std::uint8_t bits;
};

struct FileKey {
  dev_t device;
  ino_t inode;
  bool operator==(const FileKey& other) const { return device == other.device && inode == other.inode; }
};

struct FileKeyHash {
  std::size_t operator()(const FileKey& key) const {
    return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(key.inode) * 31 + static_cast<std::uint64_t>(key.device));
  }
};

constexpr std::size_t kMaxStoredBits = 1 << 20;

bool StoredDosAttrib(const struct ::stat& status, int dirFd, const std::string& name, const std::string& hostPath,
                     bool link, std::uint8_t& bits) {
  static std::unordered_map<FileKey, StoredBits, FileKeyHash> stored;
  const FileKey key{status.st_dev, status.st_ino};
  const auto it = stored.find(key);
  if (it != stored.end() && it->second.ctimeSeconds == status.st_ctim.tv_sec &&
      it->second.ctimeNanoseconds == status.st_ctim.tv_nsec) {
    bits = it->second.bits;
    return it->second.present;
  }
  bits = 0;
  const bool present = ReadDosAttribAt(dirFd, name, link, hostPath, bits);
  if (stored.size() >= kMaxStoredBits) stored.clear();
  stored[key] = StoredBits{status.st_ctim.tv_sec, status.st_ctim.tv_nsec, present, bits};
  return present;
}

}  // namespace

std::vector<ShownEntry> ReadShownEntries(int rootFd, const std::string& rel, int& error) {
  const int fd = OpenBeneath(rootFd, rel, O_RDONLY | O_DIRECTORY);
  if (fd < 0) {
    error = -fd;
    return {};
  }
  return ReadShownEntriesOf(rootFd, rel, fd, error);
}

std::vector<ShownEntry> ReadShownEntriesOf(int rootFd, const std::string& rel, int fd, int& error) {
  std::vector<ShownEntry> entries;
  error = 0;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    error = errno;
    close(fd);
    return entries;
  }
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
    if (rel.empty() && IsMediumRecord(name)) continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat info;
      if (fstatat(dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_FIFO;
    }
    if (type == DT_REG || type == DT_DIR) {
      entries.push_back({name, type == DT_DIR});
    } else if (type == DT_LNK) {
      struct stat target;
      if (LinkShown(rootFd, JoinHost(rel, name), &target)) entries.push_back({name, S_ISDIR(target.st_mode)});
    }
    errno = 0;
  }
  if (errno != 0) error = errno;
  closedir(dir);
  return entries;
}

std::vector<std::string> ReadShownNames(int rootFd, const std::string& rel, int& error) {
  std::vector<std::string> names;
  for (ShownEntry& entry : ReadShownEntries(rootFd, rel, error)) names.push_back(std::move(entry.name));
  return names;
}

EntryInfo DescribeEntry(const struct ::stat& status, const std::string& hostName, int dirFd, const std::string& leaf,
                        const std::string& hostPath, bool link) {
  EntryInfo info;
  info.directory = S_ISDIR(status.st_mode);
  const std::uint64_t hostSize = info.directory ? 0 : static_cast<std::uint64_t>(status.st_size);
  info.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(hostSize, kLargestShownSize));
  std::uint8_t attributes = info.directory ? kAttrDirectory : kAttrArchive;
  if ((status.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  if (!hostName.empty() && hostName[0] == '.') attributes |= kAttrHidden;
  std::uint8_t stored = 0;
  if (!hostPath.empty() && StoredDosAttrib(status, dirFd, leaf, hostPath, link, stored)) {
    const std::uint8_t hidden = attributes & kAttrHidden;
    attributes = static_cast<std::uint8_t>((attributes & ~kXattrBits) | (stored & kXattrBits) | hidden);
    if (info.directory) attributes &= ~kAttrArchive;
  }
  info.attributes = attributes;
  ToDosDateTime(status.st_mtim.tv_sec, info.date, info.time);
  return info;
}

bool InspectEntry(int rootFd, int dirFd, const std::string& drivePath, const std::string& dirRel,
                  const std::string& name, EntryInfo& info, bool storedAttributes) {
  struct stat status;
  const std::string rel = name.empty() ? dirRel : JoinHost(dirRel, name);
  if (name.empty() ? fstat(dirFd, &status) != 0 : fstatat(dirFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  bool link = false;
  if (S_ISLNK(status.st_mode)) {
    if (!LinkShown(rootFd, rel, &status)) return false;
    link = true;
  } else if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    return false;
  }
  const std::string shownName = name.empty() ? rel.substr(rel.rfind('/') == std::string::npos ? 0 : rel.rfind('/') + 1) : name;
  const std::string hostPath = !storedAttributes ? std::string() : rel.empty() ? drivePath : drivePath + "/" + rel;
  info = DescribeEntry(status, shownName, dirFd, name, hostPath, link);
  return true;
}

}  // namespace platform::drives
