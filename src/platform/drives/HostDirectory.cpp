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
#include "platform/drives/SliceWorkers.h"
#include "platform/drives/MediumRecord.h"

namespace platform::drives {

namespace {

constexpr std::uint8_t kXattrBits = kAttrHidden | kAttrSystem | kAttrArchive;
constexpr std::size_t kDirectoryBuffer = 32768;
// From this many entries a directory's entries are looked at by several threads: below it
// the threads would cost more than they save.
constexpr std::size_t kParallelLookFrom = 2000;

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
// more than its stats; the absence of the attribute is kept too.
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

// Read by any thread that looks at entries; written only between looks, on one thread.
std::unordered_map<FileKey, StoredBits, FileKeyHash>& Stored() {
  static std::unordered_map<FileKey, StoredBits, FileKeyHash> stored;
  return stored;
}

// What one look at an entry found: the entry as DOS sees it, and the attribute bits read
// from the host on the way (fresh), which the store takes afterwards.
struct Sighting {
  EntryInfo info;
  bool shown = false;
  bool fresh = false;
  FileKey key{};
  StoredBits bits{};
};

// The entry's user.DOSATTRIB bits, from the store while the file is unchanged, else read.
DosAttribFound DosAttribOf(const struct ::stat& status, int dirFd, std::string_view name, std::string_view drivePath,
                           std::string_view dirRel, bool link, Sighting& sighting) {
  sighting.key = FileKey{status.st_dev, status.st_ino};
  const auto& stored = Stored();
  const auto it = stored.find(sighting.key);
  if (it != stored.end() && it->second.ctimeSeconds == status.st_ctim.tv_sec &&
      it->second.ctimeNanoseconds == status.st_ctim.tv_nsec) {
    sighting.bits = it->second;
    return it->second.present ? DosAttribFound::kPresent : DosAttribFound::kAbsent;
  }
  std::uint8_t bits = 0;
  const DosAttribFound found = ReadDosAttribAt(dirFd, name, link, drivePath, dirRel, bits);
  if (found == DosAttribFound::kGone) return found;
  const bool present = found == DosAttribFound::kPresent;
  sighting.bits = StoredBits{status.st_ctim.tv_sec, status.st_ctim.tv_nsec, present, bits};
  sighting.fresh = true;
  return found;
}

void Keep(const Sighting& sighting) {
  if (!sighting.fresh) return;
  auto& stored = Stored();
  if (stored.size() >= kMaxStoredBits) stored.clear();
  stored[sighting.key] = sighting.bits;
}

// The DOS view of a host stat: attributes (read-only from the owner's write bit, hidden
// for a leading dot, archive for files, hidden/system/archive from user.DOSATTRIB when
// present), date and time, size. An empty drivePath leaves user.DOSATTRIB unread. False
// when the entry was removed between its stat and the look for its attribute: not shown.
bool DescribeEntry(const struct ::stat& status, std::string_view hostName, int dirFd, std::string_view leaf,
                   std::string_view drivePath, std::string_view dirRel, bool link, Sighting& sighting) {
  EntryInfo& info = sighting.info;
  info.directory = S_ISDIR(status.st_mode);
  const std::uint64_t hostSize = info.directory ? 0 : static_cast<std::uint64_t>(status.st_size);
  info.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(hostSize, kLargestShownSize));
  std::uint8_t attributes = info.directory ? kAttrDirectory : kAttrArchive;
  if ((status.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  if (!hostName.empty() && hostName[0] == '.') attributes |= kAttrHidden;
  const DosAttribFound found = drivePath.empty() ? DosAttribFound::kAbsent
                                                 : DosAttribOf(status, dirFd, leaf, drivePath, dirRel, link, sighting);
  if (found == DosAttribFound::kGone) return false;
  if (found == DosAttribFound::kPresent) {
    const std::uint8_t hidden = attributes & kAttrHidden;
    attributes = static_cast<std::uint8_t>((attributes & ~kXattrBits) | (sighting.bits.bits & kXattrBits) | hidden);
    if (info.directory) attributes &= ~kAttrArchive;
  }
  info.attributes = attributes;
  ToDosDateTime(status.st_mtim.tv_sec, info.date, info.time);
  return true;
}

// Looks at one entry as InspectEntry does, reading the store of attribute bits but leaving
// it as it is; safe on several threads at once.
bool LookAt(int rootFd, int dirFd, std::string_view drivePath, std::string_view dirRel, std::string_view name,
            bool storedAttributes, Sighting& sighting) {
  struct stat status;
  const CName leaf(name);
  if (!leaf.good()) return false;
  if (name.empty() ? fstat(dirFd, &status) != 0 : fstatat(dirFd, leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  bool link = false;
  if (S_ISLNK(status.st_mode)) {
    if (!LinkShown(rootFd, JoinHost(dirRel, name), &status)) return false;
    link = true;
  } else if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    return false;
  }
  const std::string_view shownName = name.empty() ? dirRel.substr(dirRel.rfind('/') + 1) : name;
  if (!DescribeEntry(status, shownName, dirFd, name, storedAttributes ? drivePath : std::string_view(), dirRel, link,
                     sighting))
    return false;
  sighting.shown = true;
  return true;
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
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      if (rel.empty() && IsMediumRecord(name)) {
        names.NoteMediumRecord();
        continue;
      }
      unsigned char type = entry->d_type;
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

bool InspectEntry(int rootFd, int dirFd, std::string_view drivePath, std::string_view dirRel, std::string_view name,
                  EntryInfo& info, bool storedAttributes) {
  Sighting sighting;
  if (!LookAt(rootFd, dirFd, drivePath, dirRel, name, storedAttributes, sighting)) return false;
  Keep(sighting);
  info = sighting.info;
  return true;
}

EntryInfo InspectSeenEntry(const struct ::stat& status, int dirFd, std::string_view drivePath, std::string_view dirRel,
                           std::string_view name) {
  Sighting sighting;
  DescribeEntry(status, name, dirFd, name, drivePath, dirRel, false, sighting);
  Keep(sighting);
  return sighting.info;
}

void InspectEntries(int rootFd, int dirFd, std::string_view drivePath, std::string_view dirRel,
                    const std::vector<std::string_view>& names, std::vector<InspectedEntry>& entries) {
  std::vector<Sighting> sightings(names.size());
  RunInSlices(names.size(), kParallelLookFrom, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) LookAt(rootFd, dirFd, drivePath, dirRel, names[i], true, sightings[i]);
  });
  entries.resize(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    Keep(sightings[i]);
    entries[i] = InspectedEntry{sightings[i].info, sightings[i].shown};
  }
}

}  // namespace platform::drives
