#include "platform/drives/HostDirectoryMedium.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/drives/DosAttribXattr.h"
#include "platform/drives/DosTime.h"
#include "platform/drives/ErrnoToDos.h"
#include "platform/drives/HostDirectory.h"
#include "platform/drives/HostFd.h"
#include "platform/drives/HostOpenFile.h"
#include "platform/drives/MediumRecord.h"
#include "platform/drives/SafePath.h"
#include "platform/drives/Trash.h"

namespace platform::drives {

// Where a DOS path leads beneath the directory.
struct HostDirectoryMedium::Place {
  std::string dirRel;    // host path of the directory that holds the last name
  std::string leafHost;  // the last name's host name: the entry's, or the name in capitals
  bool root = true;
  bool exists = true;
  std::string Rel() const { return root ? dirRel : JoinHost(dirRel, leafHost); }
};

namespace {

// Opens the directory that holds the last part of rel, to change an entry in it.
int OpenParentForChange(int root, const std::string& rel, HostFd& parent, std::string& leaf) {
  parent = OpenParentBeneath(root, rel, leaf);
  return parent.get() < 0 ? HostErrorCode(-parent.get(), true, true) : kOk;
}

// Opens an existing regular file beneath the root without blocking on what is not one.
int OpenRegular(int root, const std::string& rel, int access, HostFd& fd) {
  fd = OpenBeneath(root, rel, access | O_NONBLOCK | O_NOCTTY);
  if (fd.get() < 0) return HostErrorCode(-fd.get(), access != O_RDONLY);
  struct stat info;
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return kAccessDenied;
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return kOk;
}

}  // namespace

HostDirectoryMedium::HostDirectoryMedium(std::string directory, bool readOnly, const DiskFormat* format)
    : directory_(std::move(directory)), readOnly_(readOnly), mappedFormat_(format) {}

HostDirectoryMedium::~HostDirectoryMedium() {
  if (rootFd_ >= 0) close(rootFd_);
}

int HostDirectoryMedium::OpenRoot(int& fd) const {
  fd = open(directory_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) return kOk;
  if (errno == ENOENT || errno == ENOTDIR) return DeviceCondition(kCriticalNotReady);
  return HostErrorCode(errno, false);
}

const DiskFormat* HostDirectoryMedium::FormatAt(int rootFd) const {
  if (const DiskFormat* stored = ReadMediumRecord(rootFd)) return stored;
  return mappedFormat_;
}

const DiskFormat* HostDirectoryMedium::Capacity() {
  if (rootFd_ >= 0) return FormatAt(rootFd_);
  HostFd root(open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return root.get() < 0 ? mappedFormat_ : FormatAt(root.get());
}

int HostDirectoryMedium::Format(const DiskFormat& format, trash::TrashReport& report) {
  report = {};
  HostFd root(open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0) return errno == ENOENT || errno == ENOTDIR ? kNotReady : kGeneralFailure;
  if (readOnly_ || faccessat(root.get(), ".", W_OK, AT_EACCESS) != 0) return kWriteProtected;
  ForgetDirectories();
  report = trash::TrashDirectoryContents(root.get(), directory_, {std::string(kMediumRecordName)});
  if (report.error) return kGeneralFailure;
  if ((report.error = WriteMediumRecord(root.get(), format)) != 0) return kGeneralFailure;
  return kOk;
}

int HostDirectoryMedium::BeginRequest() {
  if (depth_ == 0) {
    if (const int error = OpenRoot(rootFd_)) return error;
    memoValid_ = false;
  }
  ++depth_;
  return kOk;
}

void HostDirectoryMedium::EndRequest() {
  if (depth_ == 0 || --depth_ > 0) return;
  close(rootFd_);
  rootFd_ = -1;
  memoValid_ = false;
}

void HostDirectoryMedium::ForgetDirectories() {
  views_ = ViewCache{};
  memoValid_ = false;
}

namespace {

// Coarser than the tick of a host's file times (a jiffy where times have nanoseconds,
// two seconds where they have whole seconds only, as on FAT): a change made outside within
// one tick of the moment a directory was stamped may leave its times as they were.
constexpr std::int64_t kFineTickNanoseconds = 20'000'000;
constexpr std::int64_t kCoarseTickNanoseconds = 2'000'000'000;

std::int64_t Nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

std::int64_t NowNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

DirectoryStamp StampOfStat(const struct stat& info) {
  return DirectoryStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                        info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
}

}  // namespace

// The stamp of directory rel now.
bool HostDirectoryMedium::StampOf(const std::string& rel, DirectoryStamp& stamp) const {
  struct stat info;
  if (rel.empty()) {
    if (fstat(rootFd_, &info) != 0) return false;
  } else {
    HostFd dir(OpenBeneath(rootFd_, rel, O_PATH | O_DIRECTORY));
    if (dir.get() < 0 || fstat(dir.get(), &info) != 0) return false;
  }
  stamp = StampOfStat(info);
  return true;
}

// Whether the table of rel still shows the directory as it is: nothing was added, removed
// or renamed in it since the table was stamped. A change made outside within the clock
// tick of the directory's last change would not move its times, so a stamp taken within
// that tick is not trusted: the directory is read again (and stamped once the tick is
// over), but for the stamp taken right after a change of our own, trusted until its tick
// is over, so that a run of creates in one directory does not read it again each time.
bool HostDirectoryMedium::Unchanged(const std::string& rel) {
  const DirectoryView& view = views_.View(rel);
  DirectoryStamp now;
  if (!Matches(rel, now)) return false;
  const std::int64_t changed = std::max(Nanoseconds({static_cast<time_t>(now.modifiedSeconds), now.modifiedNanoseconds}),
                                        Nanoseconds({static_cast<time_t>(now.changedSeconds), now.changedNanoseconds}));
  const bool wholeSeconds = now.modifiedNanoseconds == 0 && now.changedNanoseconds == 0;
  const std::int64_t settledAt = changed + (wholeSeconds ? kCoarseTickNanoseconds : kFineTickNanoseconds);
  return view.stampedAt() > settledAt || (view.stampedAfterOwnChange() && NowNanoseconds() <= settledAt);
}

// Whether the directory's times are still those of the table's stamp (now: its stamp).
bool HostDirectoryMedium::Matches(const std::string& rel, DirectoryStamp& now) {
  const DirectoryView& view = views_.View(rel);
  return view.built() && view.stamp() && StampOf(rel, now) && now == *view.stamp();
}

// Whether the table of rel matched its directory just before one of our own changes; a
// stamp within its clock tick counts, since the stamp taken after the change lasts only
// until that tick is over.
bool HostDirectoryMedium::BeforeOwnChange(const std::string& rel) {
  DirectoryStamp now;
  return Matches(rel, now);
}

// After one of the view's own changes in rel (the table patched to follow it): when the
// table matched the directory just before the change (wasCurrent), it still does, and
// takes the directory's new stamp.
void HostDirectoryMedium::Patched(const std::string& rel, bool wasCurrent) {
  DirectoryView& view = views_.View(rel);
  DirectoryStamp stamp;
  if (wasCurrent && StampOf(rel, stamp))
    view.Stamp(stamp, NowNanoseconds(), true);
  else
    view.Unstamp();
}

// Refreshes the table of a directory from one read of it, stamped as it was before the read.
int HostDirectoryMedium::Refresh(const std::string& rel) {
  DirectoryStamp stamp;
  const std::int64_t stampedAt = NowNanoseconds();
  const bool stamped = StampOf(rel, stamp);
  int error = 0;
  std::vector<std::string> names = ReadShownNames(rootFd_, rel, error);
  if (error != 0) return HostErrorCode(error == ENOENT ? ENOTDIR : error, false);
  DirectoryView& view = views_.View(rel);
  view.Refresh(std::move(names));
  if (stamped)
    view.Stamp(stamp, stampedAt, false);
  else
    view.Unstamp();
  return kOk;
}

// The host name behind a short name in a directory, re-reading the directory when the
// table does not know the name or the entry it knows has gone. A name the table does not
// know costs no read while the directory is unchanged since the table last matched it.
int HostDirectoryMedium::LookUp(const std::string& dirRel, const std::string& shortName, std::string& host,
                                bool& found) {
  DirectoryView& view = views_.View(dirRel);
  found = false;
  if (view.built()) {
    if (const auto* entry = view.FindShort(shortName)) {
      const int fd = OpenBeneath(rootFd_, JoinHost(dirRel, entry->host), O_PATH);
      if (fd >= 0) {
        close(fd);
        host = entry->host;
        found = true;
        return kOk;
      }
    } else if (Unchanged(dirRel)) {
      return kOk;
    }
  }
  if (const int error = Refresh(dirRel)) return error;
  if (const auto* entry = view.FindShort(shortName)) {
    host = entry->host;
    found = true;
  }
  return kOk;
}

int HostDirectoryMedium::Resolve(const DosPath& path, Place& place) {
  if (memoValid_ && memoPath_ == path) {
    place = *memo_;
    return kOk;
  }
  place = Place{};
  for (std::size_t i = 0; i < path.size(); ++i) {
    std::string host;
    bool found = false;
    if (const int error = LookUp(place.dirRel, path[i], host, found)) return error;
    if (i + 1 < path.size()) {
      if (!found) return kPathNotFound;
      place.dirRel = JoinHost(place.dirRel, host);
      continue;
    }
    place.root = false;
    place.exists = found;
    place.leafHost = found ? host : HostNameForDosName(path[i]);
  }
  memoPath_ = path;
  memo_ = std::make_unique<Place>(place);
  memoValid_ = true;
  return kOk;
}

int HostDirectoryMedium::Inspect(const Place& place, EntryInfo& info) {
  if (place.root) {
    HostFd self(OpenBeneath(rootFd_, "", O_PATH | O_DIRECTORY));
    if (self.get() < 0) return HostErrorCode(-self.get(), false);
    return InspectEntry(rootFd_, self.get(), directory_, "", "", info) ? kOk : kPathNotFound;
  }
  std::string leaf;
  HostFd parent(OpenParentBeneath(rootFd_, place.Rel(), leaf));
  if (parent.get() < 0) return HostErrorCode(-parent.get(), false, true);
  return InspectEntry(rootFd_, parent.get(), directory_, place.dirRel, leaf, info) ? kOk : kFileNotFound;
}

int HostDirectoryMedium::Look(const DosPath& path, EntryInfo& info) {
  Place place;
  if (const int error = Resolve(path, place)) return error;
  if (!place.exists) return kFileNotFound;
  return Inspect(place, info);
}

int HostDirectoryMedium::List(const DosPath& directory, const NameFilter& wanted, std::vector<ListedEntry>& entries) {
  Place place;
  if (const int error = Resolve(directory, place)) return error;
  if (!place.exists) return kPathNotFound;
  const std::string rel = place.Rel();
  if (const int error = Refresh(rel)) return error;
  HostFd dir(OpenBeneath(rootFd_, rel, O_PATH | O_DIRECTORY));
  if (dir.get() < 0) return HostErrorCode(-dir.get(), false, true);
  if (!place.root) {
    EntryInfo self;
    if (InspectEntry(rootFd_, dir.get(), directory_, rel, "", self)) {
      self.attributes = kAttrDirectory;
      for (const char* dots : {".", ".."})
        if (wanted(dots)) entries.push_back({dots, self});
    }
  }
  views_.View(rel).ForEach([&](const DirectoryView::Entry& entry) {
    if (!wanted(entry.shortName)) return;
    EntryInfo info;
    if (InspectEntry(rootFd_, dir.get(), directory_, rel, entry.host, info)) entries.push_back({entry.shortName, info});
  });
  return kOk;
}

// The host path of a directory through the tables alone, when every name on the way is in
// the table of its directory; no entry is looked at on the host.
bool HostDirectoryMedium::KnownRel(const DosPath& path, std::string& rel) {
  rel.clear();
  for (const std::string& name : path) {
    const DirectoryView& view = views_.View(rel);
    const DirectoryView::Entry* entry = view.built() ? view.FindShort(name) : nullptr;
    if (!entry) return false;
    rel = JoinHost(rel, entry->host);
  }
  return true;
}

// Opens the directory a walk reads: by the tables' host path with one confined open when
// they know every name on the way (a walk has just read the directory above), else
// resolved name by name, which reads again the directories whose tables miss a name.
int HostDirectoryMedium::OpenForWalk(const DosPath& directory, std::string& rel, HostFd& dir) {
  if (KnownRel(directory, rel)) {
    dir = OpenBeneath(rootFd_, rel, O_RDONLY | O_DIRECTORY);
    if (dir.get() >= 0) return kOk;
  }
  Place place;
  if (const int error = Resolve(directory, place)) return error;
  if (!place.exists) return kPathNotFound;
  rel = place.Rel();
  dir = OpenBeneath(rootFd_, rel, O_RDONLY | O_DIRECTORY);
  if (dir.get() < 0) return HostErrorCode(-dir.get() == ENOENT ? ENOTDIR : -dir.get(), false);
  return kOk;
}

int HostDirectoryMedium::Walk(const DosPath& directory, const NameFilter& wanted,
                              std::vector<std::string>& subdirectories, std::vector<ListedEntry>& files) {
  std::string rel;
  HostFd dir;
  if (const int error = OpenForWalk(directory, rel, dir)) return error;
  const std::int64_t stampedAt = NowNanoseconds();
  struct stat self;
  const bool stamped = fstat(dir.get(), &self) == 0;
  int error = 0;
  std::vector<ShownEntry> shown = ReadShownEntriesOf(rootFd_, rel, dup(dir.get()), error);
  if (error != 0) return HostErrorCode(error == ENOENT ? ENOTDIR : error, false);
  std::vector<std::string> names, directories;
  names.reserve(shown.size());
  for (ShownEntry& entry : shown) {
    if (entry.directory) directories.push_back(entry.name);
    names.push_back(std::move(entry.name));
  }
  std::sort(directories.begin(), directories.end());
  DirectoryView& view = views_.View(rel);
  view.Refresh(std::move(names));
  if (stamped)
    view.Stamp(StampOfStat(self), stampedAt, false);
  else
    view.Unstamp();
  view.ForEach([&](const DirectoryView::Entry& entry) {
    if (std::binary_search(directories.begin(), directories.end(), entry.host)) {
      subdirectories.push_back(entry.shortName);
    } else if (wanted(entry.shortName)) {
      EntryInfo info;
      if (InspectEntry(rootFd_, dir.get(), directory_, rel, entry.host, info, false))
        files.push_back({entry.shortName, info});
    }
  });
  return kOk;
}

// For a drive of fixed capacity: whether one more entry fits in the directory dirRel
// (the root has its fixed entries; a subdirectory grows by whole clusters) and, for a
// new directory, its first cluster.
int HostDirectoryMedium::RoomForEntry(const std::string& dirRel, bool directory) {
  const DiskFormat* format = FormatAt(rootFd_);
  if (!format) return kOk;
  const DiskUsage usage = MeasureUsage(rootFd_, *format);
  std::uint64_t needed = directory ? 1 : 0;
  if (dirRel.empty()) {
    if (usage.rootEntries >= format->rootEntries) return kAccessDenied;
  } else {
    int error = 0;
    const std::uint64_t entries = ReadShownNames(rootFd_, dirRel, error).size();
    if (DirectoryClusters(entries + 1, *format) > DirectoryClusters(entries, *format)) ++needed;
  }
  if (usage.usedClusters + needed > format->dataClusters) return kAccessDenied;
  return kOk;
}

int HostDirectoryMedium::MeasureDisk(const DiskFormat& format, DiskUsage& usage) {
  if (rootFd_ >= 0) {
    usage = MeasureUsage(rootFd_, format);
    return kOk;
  }
  int fd = -1;
  if (const int error = OpenRoot(fd)) return error;
  HostFd root(fd);
  usage = MeasureUsage(root.get(), format);
  return kOk;
}

int HostDirectoryMedium::MakeDirectory(const DosPath& path) {
  Place place;
  if (const int error = Resolve(path, place)) return error;
  if (const int error = RoomForEntry(place.dirRel, true)) return error;
  std::string leaf;
  HostFd parent;
  if (const int error = OpenParentForChange(rootFd_, place.Rel(), parent, leaf)) return error;
  Changed();
  const bool current = BeforeOwnChange(place.dirRel);
  if (mkdirat(parent.get(), leaf.c_str(), 0777) != 0) return HostErrorCode(errno, true, true);
  views_.View(place.dirRel).Add(leaf);
  Patched(place.dirRel, current);
  return kOk;
}

int HostDirectoryMedium::RemoveDirectory(const DosPath& path) {
  Place place;
  if (const int error = Resolve(path, place)) return error;
  std::string leaf;
  HostFd parent;
  if (const int error = OpenParentForChange(rootFd_, place.Rel(), parent, leaf)) return error;
  Changed();
  const bool current = BeforeOwnChange(place.dirRel);
  if (unlinkat(parent.get(), leaf.c_str(), AT_REMOVEDIR) != 0) return HostErrorCode(errno, true);
  views_.View(place.dirRel).Remove(leaf);
  Patched(place.dirRel, current);
  views_.Forget(place.Rel());
  return kOk;
}

int HostDirectoryMedium::Rename(const DosPath& from, const DosPath& to) {
  Place old, dest;
  if (const int error = Resolve(from, old)) return error;
  if (const int error = Resolve(to, dest)) return error;
  if (dest.dirRel != old.dirRel) {
    if (const int error = RoomForEntry(dest.dirRel, false)) return error;
  }
  std::string oldLeaf, newLeaf;
  HostFd oldParent, newParent;
  if (const int error = OpenParentForChange(rootFd_, old.Rel(), oldParent, oldLeaf)) return error;
  if (const int error = OpenParentForChange(rootFd_, dest.Rel(), newParent, newLeaf)) return error;
  struct stat moving;
  const bool directory = fstatat(oldParent.get(), oldLeaf.c_str(), &moving, 0) == 0 && S_ISDIR(moving.st_mode);
  Changed();
  const bool oldCurrent = BeforeOwnChange(old.dirRel), destCurrent = BeforeOwnChange(dest.dirRel);
  if (renameat2(oldParent.get(), oldLeaf.c_str(), newParent.get(), newLeaf.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EXDEV) return kNotSameDevice;
    if (errno != EINVAL && errno != ENOSYS) return HostErrorCode(errno, true);
    struct stat existing;
    if (fstatat(newParent.get(), newLeaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) return kAccessDenied;
    if (renameat(oldParent.get(), oldLeaf.c_str(), newParent.get(), newLeaf.c_str()) != 0)
      return HostErrorCode(errno, true);
  }
  views_.View(old.dirRel).Remove(oldLeaf);
  views_.View(dest.dirRel).Add(newLeaf);
  Patched(old.dirRel, oldCurrent);
  if (dest.dirRel != old.dirRel) Patched(dest.dirRel, destCurrent);
  if (directory) views_.Move(old.Rel(), dest.Rel());
  return kOk;
}

int HostDirectoryMedium::Replace(const DosPath& from, const DosPath& to) {
  Place old, dest;
  if (const int error = Resolve(from, old)) return error;
  if (const int error = Resolve(to, dest)) return error;
  std::string oldLeaf, newLeaf;
  HostFd parent, sameParent;
  if (const int error = OpenParentForChange(rootFd_, old.Rel(), parent, oldLeaf)) return error;
  if (const int error = OpenParentForChange(rootFd_, dest.Rel(), sameParent, newLeaf)) return error;
  Changed();
  const bool current = BeforeOwnChange(old.dirRel);
  if (renameat(parent.get(), oldLeaf.c_str(), sameParent.get(), newLeaf.c_str()) != 0) return HostErrorCode(errno, true);
  views_.View(old.dirRel).Remove(oldLeaf);
  Patched(old.dirRel, current);
  return kOk;
}

int HostDirectoryMedium::Delete(const DosPath& path) {
  Place place;
  if (const int error = Resolve(path, place)) return error;
  std::string leaf;
  HostFd parent;
  if (const int error = OpenParentForChange(rootFd_, place.Rel(), parent, leaf)) return error;
  Changed();
  const bool current = BeforeOwnChange(place.dirRel);
  if (unlinkat(parent.get(), leaf.c_str(), 0) != 0) return HostErrorCode(errno, true);
  views_.View(place.dirRel).Remove(leaf);
  Patched(place.dirRel, current);
  return kOk;
}

int HostDirectoryMedium::ApplyAttributes(int fd, std::uint8_t attributes, const std::string& hostName, bool directory) {
  struct stat info;
  if (fstat(fd, &info) != 0) return HostErrorCode(errno, true);
  mode_t mode = info.st_mode & 07777;
  mode = (attributes & kAttrReadOnly) ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  if (mode != (info.st_mode & 07777) && fchmod(fd, mode) != 0) return HostErrorCode(errno, true);
  const bool dotName = !hostName.empty() && hostName[0] == '.';
  const std::uint8_t wanted = attributes & (kAttrHidden | kAttrSystem | kAttrArchive);
  const std::uint8_t plain = static_cast<std::uint8_t>((dotName ? kAttrHidden : 0) | (directory ? 0 : kAttrArchive));
  if (dotName && !(wanted & kAttrHidden)) return kAccessDenied;  // a leading dot is always hidden
  // Bits the host shows by itself need no stored attribute; anything else is stored.
  const std::uint8_t shownAnyway = directory ? (plain & ~kAttrArchive) : plain;
  const std::uint8_t stored = directory ? (wanted & ~kAttrArchive) : wanted;
  const int error = stored == shownAnyway ? RemoveDosAttrib(fd) : WriteDosAttrib(fd, stored);
  if (error == 0) return kOk;
  if (error == ENOTSUP && !(wanted & (kAttrHidden | kAttrSystem) & ~plain)) return kOk;  // archive only
  return HostErrorCode(error, true);
}

int HostDirectoryMedium::SetAttributes(const DosPath& path, const EntryInfo& current, std::uint8_t attributes) {
  Place place;
  if (const int error = Resolve(path, place)) return error;
  HostFd fd(OpenBeneath(rootFd_, place.Rel(),
                        (current.directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return HostErrorCode(-fd.get(), true);
  return ApplyAttributes(fd.get(), attributes, place.leafHost, current.directory);
}

int HostDirectoryMedium::Open(const DosPath& path, bool reading, bool writing, std::unique_ptr<OpenedFile>& file) {
  Place place;
  if (const int error = Resolve(path, place)) return error;
  const int flags = !writing ? O_RDONLY : reading ? O_RDWR : O_WRONLY;
  HostFd fd;
  if (const int error = OpenRegular(rootFd_, place.Rel(), flags, fd)) return error;
  file = std::make_unique<HostOpenFile>(fd.release(), shared_from_this());
  return kOk;
}

int HostDirectoryMedium::Create(const DosPath& path, std::uint8_t attributes, std::unique_ptr<OpenedFile>& file) {
  Place place;
  if (const int error = Resolve(path, place)) return error;
  HostFd fd;
  if (place.exists) {
    if (const int error = OpenRegular(rootFd_, place.Rel(), O_RDWR, fd)) return error;
    if (ftruncate(fd.get(), 0) != 0) return HostErrorCode(errno, true);
  } else {
    if (const int error = RoomForEntry(place.dirRel, false)) return error;
    std::string leaf;
    HostFd parent;
    if (const int error = OpenParentForChange(rootFd_, place.Rel(), parent, leaf)) return error;
    Changed();
    const bool current = BeforeOwnChange(place.dirRel);
    fd = openat(parent.get(), leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd.get() < 0) return HostErrorCode(errno, true, true);
    views_.View(place.dirRel).Add(leaf);
    Patched(place.dirRel, current);
  }
  // Attributes the host cannot keep do not undo the file; a device condition does fail it.
  if (const int error = ApplyAttributes(fd.get(), attributes, place.leafHost, false); IsDeviceCondition(error))
    return error;
  file = std::make_unique<HostOpenFile>(fd.release(), shared_from_this());
  return kOk;
}

int HostDirectoryMedium::SetDirectoryDateTime(const DosPath& path, std::uint16_t date, std::uint16_t time) {
  std::time_t when = 0;
  if (!FromDosDateTime(date, time, when)) return kInvalidFunction;
  Place place;
  if (const int error = Resolve(path, place)) return error;
  HostFd dir(OpenBeneath(rootFd_, place.Rel(), O_RDONLY | O_DIRECTORY));
  if (dir.get() < 0) return DosErrorFromErrno(-dir.get(), true);
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = when;
  times[1].tv_nsec = 0;
  return futimens(dir.get(), times) == 0 ? kOk : DosErrorFromErrno(errno);
}

int HostDirectoryMedium::GetDiskFigures(DiskFigures& figures) {
  figures.bytesPerSector = kSectorBytes;
  if (const DiskFormat* format = FormatAt(rootFd_)) {
    const DiskUsage usage = MeasureUsage(rootFd_, *format);
    figures.sectorsPerCluster = static_cast<std::uint16_t>(format->sectorsPerCluster);
    figures.totalClusters = static_cast<std::uint16_t>(format->dataClusters);
    figures.freeClusters = static_cast<std::uint16_t>(
        usage.usedClusters >= format->dataClusters ? 0 : format->dataClusters - usage.usedClusters);
    return kOk;
  }
  struct statvfs info;
  HostFd dir(openat(rootFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0 || fstatvfs(dir.get(), &info) != 0) return HostErrorCode(errno, false);
  const HostFigures host =
      HostDiskFigures(std::uint64_t{info.f_blocks} * info.f_frsize, std::uint64_t{info.f_bavail} * info.f_frsize);
  figures.sectorsPerCluster = static_cast<std::uint16_t>(host.sectorsPerCluster);
  figures.totalClusters = static_cast<std::uint16_t>(host.totalClusters);
  figures.freeClusters = static_cast<std::uint16_t>(host.freeClusters);
  return kOk;
}

int HostDirectoryMedium::Identify(const DosPath& path, FileIdentity& identity) {
  Place place;
  if (const int error = Resolve(path, place)) return error;
  if (!place.exists) return kFileNotFound;
  HostFd fd(OpenBeneath(rootFd_, place.Rel(), O_PATH));
  struct stat status;
  if (fd.get() < 0 || fstat(fd.get(), &status) != 0) return kFileNotFound;
  identity = FileIdentity{"host", static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  return kOk;
}

int HostDirectoryMedium::HostPath(const DosPath& path, std::string& hostPath) {
  Place place;
  if (const int error = Resolve(path, place)) return error;
  const std::string rel = place.Rel();
  hostPath = directory_;
  if (!rel.empty()) hostPath += "/" + rel;
  return kOk;
}

int HostDirectoryMedium::OpenHostFile(const DosPath& path, int& fd) {
  Place place;
  if (const int error = Resolve(path, place)) return error;
  HostFd opened;
  if (const int error = OpenRegular(rootFd_, place.Rel(), O_RDONLY, opened)) return error;
  fd = opened.release();
  return kOk;
}

int HostDirectoryMedium::DosPathOf(const std::string& hostTail, DosPath& path) {
  path.clear();
  std::string rel;
  std::size_t start = 0;
  while (start < hostTail.size()) {
    std::size_t slash = hostTail.find('/', start);
    if (slash == std::string::npos) slash = hostTail.size();
    const std::string host = hostTail.substr(start, slash - start);
    start = slash + 1;
    if (Refresh(rel) != kOk) return kPathNotFound;
    const auto* entry = views_.View(rel).FindHost(host);
    if (!entry) return kPathNotFound;
    path.push_back(entry->shortName);
    rel = JoinHost(rel, host);
  }
  return kOk;
}

}  // namespace platform::drives
