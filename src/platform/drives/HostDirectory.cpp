/*
 * Reads host directories for the 8.3 view and translates single entries into DOS terms.
 * ReadShownNamesOf filters the raw entries into a name list; InspectEntry stats one entry and has
 * DescribeEntry turn the status into attributes, date, time and size. Both send symlinks through
 * LinkShown, so listing and inspection apply the same rule. Attribute bits read from the host stay
 * in one static table shared by all drives.
 */
#include "platform/drives/HostDirectory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "platform/drives/DosAttribXattr.h"
#include "platform/drives/DosTime.h"
#include "platform/drives/HostFd.h"
#include "platform/drives/SafePath.h"
#include "platform/drives/MediumRecord.h"

namespace platform::drives {

namespace {

constexpr std::uint8_t kXattrBits = kAttrHidden | kAttrSystem | kAttrArchive;
constexpr std::size_t kDirectoryBuffer = 32768;

// A name of one component as the host's calls take it, without a copy on the heap.
class CName {
 public:
  // A name over NAME_MAX bytes is not cut short, which could hit another file: text_ becomes empty
  // and good() false, so ask good() before c_str(). The extra byte of text_ holds the terminator.
  explicit CName(std::string_view name) : good_(name.size() <= NAME_MAX) {
    if (!good_) name = {};
    name.copy(text_, name.size());
    text_[name.size()] = '\0';
  }
  bool good() const { return good_; }
  const char* c_str() const { return text_; }

 private:
  bool good_;
  char text_[NAME_MAX + 1];
};

// A symlink is shown when it resolves beneath the root to a file or a directory.
bool LinkShown(int rootFd, std::string_view rel, struct stat* target) {
  // O_PATH gets a descriptor without really opening the target, so a link to a FIFO or device
  // neither blocks nor triggers anything before fstat tells its type.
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

bool StoredDosAttrib(const struct ::stat& status, int dirFd, std::string_view name, std::string_view drivePath,
                     std::string_view dirRel, bool link, std::uint8_t& bits) {
  static std::unordered_map<FileKey, StoredBits, FileKeyHash> stored;
  // The key is device and inode, so hard links to one file share an entry. A file without the
  // attribute is remembered too, with present false, which spares asking the host again.
  const FileKey key{status.st_dev, status.st_ino};
  const auto it = stored.find(key);
  if (it != stored.end() && it->second.ctimeSeconds == status.st_ctim.tv_sec &&
      it->second.ctimeNanoseconds == status.st_ctim.tv_nsec) {
    bits = it->second.bits;
    return it->second.present;
  }
  bits = 0;
  const bool present = ReadDosAttribAt(dirFd, name, link, drivePath, dirRel, bits);
  // At 1,048,576 entries the whole table is emptied before the insertion; this bounds its memory,
  // and the cost is just fresh attribute reads.
  if (stored.size() >= kMaxStoredBits) stored.clear();
  stored[key] = StoredBits{status.st_ctim.tv_sec, status.st_ctim.tv_nsec, present, bits};
  return present;
}

}  // namespace

int ReadShownNames(int rootFd, std::string_view rel, NameList& names) {
  names.Clear();
  HostFd fd(OpenBeneath(rootFd, rel, O_RDONLY | O_DIRECTORY));
  // OpenBeneath reports failure as a negative errno in place of a descriptor, hence the sign
  // change here.
  if (fd.get() < 0) return -fd.get();
  return ReadShownNamesOf(rootFd, rel, fd.get(), names);
}

// The directory's entries straight from the host's getdents64, a buffer at a time: no
// stream of the C library, so no second descriptor and none of its checks.
int ReadShownNamesOf(int rootFd, std::string_view rel, int fd, NameList& names) {
  names.Clear();
  alignas(alignof(dirent64)) char buffer[kDirectoryBuffer];
  for (;;) {
    const ssize_t got = getdents64(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      // Moves on before the tests below, so that their continue statements cannot come back to the
      // same entry.
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      // The medium record is hidden in the drive's root only; a file of that name deeper down is
      // shown.
      if (rel.empty() && IsMediumRecord(name)) continue;
      unsigned char type = entry->d_type;
      // Some file systems leave the type unknown, and a stat has to supply it. An entry that
      // vanished meanwhile is skipped, and DT_FIFO here merely stands for a kind that is not
      // shown.
      if (type == DT_UNKNOWN) {
        struct stat info;
        if (fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_FIFO;
      }
      if (type == DT_REG || type == DT_DIR) {
        names.Add(name, type == DT_DIR);
      } else if (type == DT_LNK) {
        struct stat target;
        if (LinkShown(rootFd, JoinHost(rel, name), &target)) names.Add(name, S_ISDIR(target.st_mode));
      }
    }
  }
}

EntryInfo DescribeEntry(const struct ::stat& status, std::string_view hostName, int dirFd, std::string_view leaf,
                        std::string_view drivePath, std::string_view dirRel, bool link) {
  EntryInfo info;
  info.directory = S_ISDIR(status.st_mode);
  const std::uint64_t hostSize = info.directory ? 0 : static_cast<std::uint64_t>(status.st_size);
  // DOS sizes have 32 bits, so a larger file shows kLargestShownSize instead of a wrapped value.
  info.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(hostSize, kLargestShownSize));
  std::uint8_t attributes = info.directory ? kAttrDirectory : kAttrArchive;
  if ((status.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  if (!hostName.empty() && hostName[0] == '.') attributes |= kAttrHidden;
  std::uint8_t stored = 0;
  if (!drivePath.empty() && StoredDosAttrib(status, dirFd, leaf, drivePath, dirRel, link, stored)) {
    const std::uint8_t hidden = attributes & kAttrHidden;
    // Stored bits replace hidden, system and archive, except that a dot name stays hidden.
    // Example: ".cfg" starts as archive plus hidden; with system alone stored it ends as system
    // plus hidden, archive gone.
    attributes = static_cast<std::uint8_t>((attributes & ~kXattrBits) | (stored & kXattrBits) | hidden);
    if (info.directory) attributes &= ~kAttrArchive;
  }
  info.attributes = attributes;
  ToDosDateTime(status.st_mtim.tv_sec, info.date, info.time);
  return info;
}

bool InspectEntry(int rootFd, int dirFd, std::string_view drivePath, std::string_view dirRel, std::string_view name,
                  EntryInfo& info, bool storedAttributes) {
  struct stat status;
  const CName leaf(name);
  if (!leaf.good()) return false;
  if (name.empty() ? fstat(dirFd, &status) != 0 : fstatat(dirFd, leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  bool link = false;
  if (S_ISLNK(status.st_mode)) {
    // Overwrites the link's own status with its target's, so size, times and the key of the stored
    // bits are those of the target.
    if (!LinkShown(rootFd, JoinHost(dirRel, name), &status)) return false;
    link = true;
  } else if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    return false;
  }
  // For the directory itself the name is the last part of dirRel: "a/.b" gives ".b". Without a
  // slash rfind gives npos, and npos + 1 wraps to 0, which takes the whole of dirRel.
  const std::string_view shownName = name.empty() ? dirRel.substr(dirRel.rfind('/') + 1) : name;
  info = DescribeEntry(status, shownName, dirFd, name, storedAttributes ? drivePath : std::string_view(), dirRel, link);
  return true;
}

}  // namespace platform::drives
