// The requests of a host-directory drive: each resolves its DOS path through the 8.3 view
// (HostDirectoryViews.cpp) and acts on the host beneath the drive's directory.

#include "platform/drives/HostDirectoryMedium.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <utility>

#include "platform/drives/DosAttribXattr.h"
#include "platform/drives/DosTime.h"
#include "platform/drives/ErrnoToDos.h"
#include "platform/drives/HostDirectory.h"
#include "platform/drives/HostFd.h"
#include "platform/drives/HostDirectoryPlace.h"
#include "platform/drives/HostOpenFile.h"
#include "platform/drives/HostRename.h"
#include "platform/drives/MediumRecord.h"
#include "platform/drives/SafePath.h"
#include "platform/drives/Trash.h"

namespace platform::drives {

namespace {

// The directory and name a replace puts the new file in when its name is a link: the file
// the link leads to beneath the root (the link stays, as a write through it leaves it). A
// link that leads nowhere beneath the root is not shown, and is refused as a create
// through it is.
int OpenLinkedTarget(int root, const std::string& rel, HostFd& parent, std::string& leaf) {
  parent = OpenTargetParentBeneath(root, rel, leaf);
  if (parent.open()) return kOk;
  const int error = -parent.get();
  return error == ENOENT || error == EXDEV || error == ELOOP ? kAccessDenied : HostErrorCode(error, true, true);
}

// Opens an existing regular file beneath the root without blocking on what is not one;
// info is the file's stat as opened. O_NONBLOCK stays set: on a regular file it changes
// nothing.
int OpenRegular(int root, const std::string& rel, int access, HostFd& fd, struct stat& info) {
  fd = OpenBeneath(root, rel, access | O_NONBLOCK | O_NOCTTY);
  if (fd.get() < 0) return HostErrorCode(-fd.get(), access != O_RDONLY);
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return kAccessDenied;
  return kOk;
}

// Runs its action when it goes out of scope.
template <typename Action>
class AtExit {
 public:
  explicit AtExit(Action action) : action_(action) {}
  ~AtExit() { action_(); }
  AtExit(const AtExit&) = delete;
  AtExit& operator=(const AtExit&) = delete;

 private:
  Action action_;
};

}  // namespace

HostDirectoryMedium::HostDirectoryMedium(std::string directory, bool readOnly, const DiskFormat* format)
    : directory_(std::move(directory)), readOnly_(readOnly), mappedFormat_(format) {}

HostDirectoryMedium::~HostDirectoryMedium() {
  CloseDirectory();
  CloseHeldDirectory();
  if (rootFd_ >= 0) close(rootFd_);
  if (heldRootFd_ >= 0) close(heldRootFd_);
}

int HostDirectoryMedium::OpenRoot(int& fd) const {
  // The root is opened by path for each outermost request unless it is held. A directory that is
  // gone answers "not ready", like a drive without a disk, and not "path not found".
  fd = open(directory_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) return kOk;
  if (errno == ENOENT || errno == ENOTDIR) return DeviceCondition(kCriticalNotReady);
  return HostErrorCode(errno, false);
}

int HostDirectoryMedium::BeginRequest() {
  if (depth_ == 0) {
    if (heldRootFd_ >= 0) {
      rootFd_ = std::exchange(heldRootFd_, -1);
    } else if (const int error = OpenRoot(rootFd_)) {
      return error;
    }
    Changed();  // nothing found out in an earlier request holds now
    formatKnown_ = false;
  }
  ++depth_;
  return kOk;
}

void HostDirectoryMedium::EndRequest() {
  if (depth_ == 0 || --depth_ > 0) return;
  if (holding_)
    KeepDirectory();
  else
    CloseDirectory();
  if (holding_)
    heldRootFd_ = rootFd_;
  else
    close(rootFd_);
  rootFd_ = -1;
  Changed();
}

void HostDirectoryMedium::HoldBetweenRequests(bool hold) {
  holding_ = hold;
  if (!hold && heldRootFd_ >= 0) close(std::exchange(heldRootFd_, -1));
  if (!hold) CloseHeldDirectory();
}

int HostDirectoryMedium::DirectoryFd(const std::string& rel) {
  if (rel.empty()) return rootFd_;
  if (openDirFd_ >= 0 && openDirRel_ == rel) return openDirFd_;
  CloseDirectory();
  if (TakeHeldDirectory(rel)) return openDirFd_;
  const int fd = OpenBeneath(rootFd_, rel, O_PATH | O_DIRECTORY);
  if (fd < 0) return fd;
  openDirFd_ = fd;
  openDirRel_ = rel;
  return fd;
}

void HostDirectoryMedium::CloseDirectory() {
  if (openDirFd_ >= 0) close(std::exchange(openDirFd_, -1));
  openDirKnown_ = false;
}

void HostDirectoryMedium::CloseHeldDirectory() {
  if (heldDir_.fd >= 0) close(std::exchange(heldDir_.fd, -1));
}

// At the end of a request of a run: the directory it opened is kept when it lies just
// beneath the root, known by its device and inode (one stat the first time).
void HostDirectoryMedium::KeepDirectory() {
  if (openDirFd_ < 0 || openDirRel_.find('/') != std::string::npos) {
    CloseDirectory();
    return;
  }
  if (!openDirKnown_) {
    struct stat info;
    if (fstat(openDirFd_, &info) != 0 || !S_ISDIR(info.st_mode)) {
      CloseDirectory();
      return;
    }
    heldDir_.device = static_cast<std::uint64_t>(info.st_dev);
    heldDir_.inode = static_cast<std::uint64_t>(info.st_ino);
  }
  CloseHeldDirectory();
  heldDir_.fd = std::exchange(openDirFd_, -1);
  heldDir_.rel = openDirRel_;
  openDirKnown_ = false;
}

// The directory kept from the last request serves rel when the root's entry of that name
// is that directory itself (no link, the same device and inode): what a confined open of
// the name would open now. Otherwise it is closed.
bool HostDirectoryMedium::TakeHeldDirectory(const std::string& rel) {
  if (heldDir_.fd < 0) return false;
  struct stat now;
  const bool same = heldDir_.rel == rel && fstatat(rootFd_, rel.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISDIR(now.st_mode) && static_cast<std::uint64_t>(now.st_dev) == heldDir_.device &&
                    static_cast<std::uint64_t>(now.st_ino) == heldDir_.inode;
  if (!same) {
    CloseHeldDirectory();
    return false;
  }
  openDirFd_ = std::exchange(heldDir_.fd, -1);
  openDirRel_ = rel;
  openDirKnown_ = true;
  return true;
}

int HostDirectoryMedium::ParentForChange(const Place& place, int& parent, std::string& leaf) {
  leaf = place.leafHost;
  parent = DirectoryFd(place.dirRel);
  return parent < 0 ? HostErrorCode(-parent, true, true) : kOk;
}

void HostDirectoryMedium::ForgetDirectories() {
  views_ = ViewCache{};
  CloseHeldDirectory();
  Changed();
}

const struct stat* HostDirectoryMedium::RootStatus() {
  if (rootSeenValid_) return rootSeen_.get();
  if (!rootSeen_) rootSeen_ = std::make_unique<struct stat>();
  if (fstat(rootFd_, rootSeen_.get()) != 0) return nullptr;
  rootSeenValid_ = true;
  return rootSeen_.get();
}

// The root answers the directory bit alone, so its stored attributes are not read.
int HostDirectoryMedium::Inspect(const Place& place, EntryInfo& info, bool storedAttributes) {
  if (place.root) {
    const struct stat* root = RootStatus();
    if (!root) return kPathNotFound;
    info = InspectSeenEntry(*root, rootFd_, std::string_view(), "", "");
    return kOk;
  }
  const int parent = DirectoryFd(place.dirRel);
  if (parent < 0) return HostErrorCode(-parent, false, true);
  const std::string_view drivePath = storedAttributes ? std::string_view(directory_) : std::string_view();
  if (const struct stat* seen = SeenStatus(place)) {
    info = InspectSeenEntry(*seen, parent, drivePath, place.dirRel, place.leafHost);
    return kOk;
  }
  return InspectEntry(rootFd_, parent, directory_, place.dirRel, place.leafHost, info, storedAttributes) ? kOk
                                                                                                         : kFileNotFound;
}

int HostDirectoryMedium::Look(const DosPath& path, EntryInfo& info) {
  Place place;
  if (const int error = Resolve(path, place)) return error;
  // Resolve also succeeds for a name that does not exist yet, as Create needs, so lookups must
  // test place.exists themselves.
  if (!place.exists) return kFileNotFound;
  return Inspect(place, info);
}

void HostDirectoryMedium::DropReadOpen() { readOpen_.reset(); }

// A file the tables name is opened for reading at once, beneath the root as Open opens it:
// that open and its stat are the look, and Open takes the descriptor when it reads. A name
// that does not open so, or is no regular file, is looked at the usual way.
bool HostDirectoryMedium::LookByReadOpen(const DosPath& path, EntryInfo& info) {
  Place place;
  if (!PlaceByTables(path, place)) return false;
  HostFd fd(OpenBeneath(rootFd_, place.Rel(), O_RDONLY | O_NONBLOCK | O_NOCTTY));
  if (!fd.open()) return false;
  auto opened = std::make_unique<ReadOpen>();
  if (fstat(fd.get(), &opened->status) != 0 || !S_ISREG(opened->status.st_mode)) return false;
  info = InspectSeenEntry(opened->status, fd.get(), std::string_view(), place.dirRel, place.leafHost);
  opened->path = path;
  opened->fd = std::move(fd);
  readOpen_ = std::move(opened);
  Memo(path, place);  // an Open for writing that follows resolves the path as this look found it
  return true;
}

int HostDirectoryMedium::LookToOpen(const DosPath& path, EntryInfo& info) {
  DropReadOpen();
  if (LookByReadOpen(path, info)) return kOk;
  Place place;
  if (const int error = Resolve(path, place)) return error;
  if (!place.exists) return kFileNotFound;
  return Inspect(place, info, false);
}

int HostDirectoryMedium::List(const DosPath& directory, const NameFilter& wanted, std::vector<ListedEntry>& entries) {
  Place place;
  if (const int error = Resolve(directory, place)) return error;
  if (!place.exists) return kPathNotFound;
  const std::string rel = place.Rel();
  HostFd dir;
  if (const int error = Refresh(rel, &dir)) return error;
  if (!place.root) {
    EntryInfo self;
    if (InspectEntry(rootFd_, dir.get(), directory_, rel, "", self)) {
      self.attributes = kAttrDirectory;
      for (const char* dots : {".", ".."})
        if (wanted(dots)) entries.push_back({dots, self});
    }
  }
  std::vector<std::string_view> hostNames, shortNames;
  views_.View(rel).ForEach([&](const DirectoryView::Entry& entry) {
    if (!wanted(entry.shortName)) return;
    hostNames.push_back(entry.host);
    shortNames.push_back(entry.shortName);
  });
  std::vector<InspectedEntry> inspected;
  InspectEntries(rootFd_, dir.get(), directory_, rel, hostNames, inspected);
  entries.reserve(entries.size() + inspected.size());
  for (std::size_t i = 0; i < inspected.size(); ++i)
    if (inspected[i].shown) entries.push_back({std::string(shortNames[i]), inspected[i].info});
  return kOk;
}

int HostDirectoryMedium::Walk(const DosPath& directory, const NameFilter& wanted,
                              std::vector<std::string>& subdirectories, std::vector<ListedEntry>& files) {
  std::string rel;
  HostFd dir;
  if (const int error = OpenForWalk(directory, rel, dir)) return error;
  if (walkPathOnly_) views_.KeepOnlyPathTo(rel);
  const std::int64_t stampedAt = NowNanoseconds();
  struct stat self;
  const bool stamped = fstat(dir.get(), &self) == 0;
  if (const int error = ReadShownNamesOf(rootFd_, rel, dir.get(), names_))
    return HostErrorCode(error == ENOENT ? ENOTDIR : error, false);
  DirectoryView& view = views_.View(rel);
  view.Refresh(names_);
  NoteRootRead(rel);
  if (stamped)
    view.Stamp(StampOfStat(self), stampedAt, false);
  else
    view.Unstamp();
  view.ForEach([&](const DirectoryView::Entry& entry) {
    if (entry.directory) {
      subdirectories.emplace_back(entry.shortName);
    } else if (wanted(entry.shortName)) {
      EntryInfo info;
      if (InspectEntry(rootFd_, dir.get(), directory_, rel, entry.host, info, false))
        files.push_back({std::string(entry.shortName), info});
    }
  });
  return kOk;
}

int HostDirectoryMedium::MakeDirectory(const DosPath& path) {
  Place place;
  if (const int error = Resolve(path, place)) return error;
  if (const int error = RoomForEntry(place.dirRel, true)) return error;
  const AtExit closeAfter([this] { CloseDirectory(); });
  std::string leaf;
  int parent = -1;
  if (const int error = ParentForChange(place, parent, leaf)) return error;
  const bool current = BeforeOwnChange(place.dirRel);
  Changed();
  if (mkdirat(parent, leaf.c_str(), 0777) != 0) return HostErrorCode(errno, true, true);
  views_.View(place.dirRel).Add(leaf, true);
  Patched(place.dirRel, current);
  return kOk;
}

int HostDirectoryMedium::RemoveDirectory(const DosPath& path) {
  Place place;
  if (const int error = Resolve(path, place)) return error;
  const AtExit closeAfter([this] { CloseDirectory(); });
  std::string leaf;
  int parent = -1;
  if (const int error = ParentForChange(place, parent, leaf)) return error;
  const bool current = BeforeOwnChange(place.dirRel);
  Changed();
  if (unlinkat(parent, leaf.c_str(), AT_REMOVEDIR) != 0) return HostErrorCode(errno, true);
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
  const AtExit closeAfter([this] { CloseDirectory(); });
  std::string oldLeaf, newLeaf;
  int oldParent = -1, newParent = -1;
  HostFd otherParent;  // the destination's directory, when it is another one
  if (const int error = ParentForChange(old, oldParent, oldLeaf)) return error;
  if (dest.dirRel == old.dirRel) {
    newParent = oldParent;
    newLeaf = dest.leafHost;
  } else {
    otherParent = OpenParentBeneath(rootFd_, dest.Rel(), newLeaf);
    if (otherParent.get() < 0) return HostErrorCode(-otherParent.get(), true, true);
    newParent = otherParent.get();
  }
  struct stat moving;
  const struct stat* seen = SeenStatus(old);  // the entry itself, no link
  const bool directory =
      seen ? S_ISDIR(seen->st_mode) : fstatat(oldParent, oldLeaf.c_str(), &moving, 0) == 0 && S_ISDIR(moving.st_mode);
  const bool oldCurrent = BeforeOwnChange(old.dirRel);
  const bool destCurrent = dest.dirRel == old.dirRel ? oldCurrent : BeforeOwnChange(dest.dirRel);
  Changed();
  if (const int error = RenameNoReplace(oldParent, oldLeaf.c_str(), newParent, newLeaf.c_str())) {
    return error == EXDEV ? kNotSameDevice : HostErrorCode(error, true);
  }
  ReleaseTemporary(old.Rel());
  views_.View(old.dirRel).Remove(oldLeaf);
  views_.View(dest.dirRel).Add(newLeaf, directory);
  Patched(old.dirRel, oldCurrent);
  if (dest.dirRel != old.dirRel) Patched(dest.dirRel, destCurrent);
  if (directory) views_.Move(old.Rel(), dest.Rel());
  return kOk;
}

int HostDirectoryMedium::Replace(const DosPath& from, const DosPath& to) {
  Place old, dest;
  if (const int error = Resolve(from, old)) return error;
  if (const int error = Resolve(to, dest)) return error;
  if (dest.dirRel != old.dirRel) return kAccessDenied;  // the kernel asks only within one directory
  const AtExit closeAfter([this] { CloseDirectory(); });
  std::string oldLeaf;
  int parent = -1;
  if (const int error = ParentForChange(old, parent, oldLeaf)) return error;
  int targetParent = parent;
  std::string targetLeaf = dest.leafHost;
  HostFd linkedParent;
  struct stat status;
  const struct stat* seen = SeenStatus(dest);  // the entry itself, no link
  if (seen ? S_ISLNK(seen->st_mode)
           : fstatat(parent, targetLeaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
    if (const int error = OpenLinkedTarget(rootFd_, dest.Rel(), linkedParent, targetLeaf)) return error;
    targetParent = linkedParent.get();
  }
  const bool current = BeforeOwnChange(old.dirRel);
  Changed();
  // A target on another file system beneath the root is refused: no single step there
  // keeps the old file whole until the new one is complete.
  if (renameat(parent, oldLeaf.c_str(), targetParent, targetLeaf.c_str()) != 0) {
    return errno == EXDEV ? kAccessDenied : HostErrorCode(errno, true);
  }
  ReleaseTemporary(old.Rel());
  views_.View(old.dirRel).Remove(oldLeaf);
  Patched(old.dirRel, current);
  return kOk;
}

int HostDirectoryMedium::Delete(const DosPath& path) {
  Place place;
  if (const int error = Resolve(path, place)) return error;
  const AtExit closeAfter([this] { CloseDirectory(); });
  std::string leaf;
  int parent = -1;
  if (const int error = ParentForChange(place, parent, leaf)) return error;
  const bool current = BeforeOwnChange(place.dirRel);
  Changed();
  if (unlinkat(parent, leaf.c_str(), 0) != 0) return HostErrorCode(errno, true);
  ReleaseTemporary(place.Rel());
  views_.View(place.dirRel).Remove(leaf);
  Patched(place.dirRel, current);
  return kOk;
}

// fresh: a file just made, which holds no stored attribute yet.
int HostDirectoryMedium::ApplyAttributes(int fd, std::uint8_t attributes, const std::string& hostName, bool directory,
                                         bool fresh, std::uint32_t* modeAfter) {
  struct stat info;
  if (fstat(fd, &info) != 0) return HostErrorCode(errno, true);
  mode_t mode = info.st_mode & 07777;
  mode = (attributes & kAttrReadOnly) ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  if (mode != (info.st_mode & 07777) && fchmod(fd, mode) != 0) return HostErrorCode(errno, true);
  if (modeAfter) *modeAfter = mode & 0777;
  const bool dotName = !hostName.empty() && hostName[0] == '.';
  const std::uint8_t wanted = attributes & (kAttrHidden | kAttrSystem | kAttrArchive);
  const std::uint8_t plain = static_cast<std::uint8_t>((dotName ? kAttrHidden : 0) | (directory ? 0 : kAttrArchive));
  if (dotName && !(wanted & kAttrHidden)) return kAccessDenied;  // a leading dot is always hidden
  // Bits the host shows by itself need no stored attribute; anything else is stored.
  const std::uint8_t shownAnyway = directory ? (plain & ~kAttrArchive) : plain;
  const std::uint8_t stored = directory ? (wanted & ~kAttrArchive) : wanted;
  const int error = stored != shownAnyway ? WriteDosAttrib(fd, stored) : fresh ? 0 : RemoveDosAttrib(fd);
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
  Changed();
  return ApplyAttributes(fd.get(), attributes, place.leafHost, current.directory, false);
}

int HostDirectoryMedium::Open(const DosPath& path, bool reading, bool writing, std::unique_ptr<OpenedFile>& file) {
  if (readOpen_ && !writing && readOpen_->path == path) {
    const std::unique_ptr<ReadOpen> opened = std::move(readOpen_);
    file = std::make_unique<HostOpenFile>(opened->fd.release(), shared_from_this(), &opened->status);
    return kOk;
  }
  DropReadOpen();
  Place place;
  if (const int error = Resolve(path, place)) return error;
  const int flags = !writing ? O_RDONLY : reading ? O_RDWR : O_WRONLY;
  HostFd fd;
  struct stat opened;
  if (const int error = OpenRegular(rootFd_, place.Rel(), flags, fd, opened)) return error;
  file = std::make_unique<HostOpenFile>(fd.release(), shared_from_this(), &opened);
  return kOk;
}

int HostDirectoryMedium::Create(const DosPath& path, std::uint8_t attributes, std::unique_ptr<OpenedFile>& file) {
  return CreateFile(path, attributes, file, false);
}

int HostDirectoryMedium::CreateFile(const DosPath& path, std::uint8_t attributes, std::unique_ptr<OpenedFile>& file,
                                    bool inUse) {
  Place place;
  if (const int error = Resolve(path, place)) return error;
  HostFd fd;
  const bool fresh = !place.exists;
  if (place.exists) {
    struct stat opened;
    if (const int error = OpenRegular(rootFd_, place.Rel(), O_RDWR, fd, opened)) return error;
    if (inUse) {  // marked before it is emptied: one another program is writing stays as it is
      if (const int error = MarkTemporary(place, fd.get())) return error;
    }
    Changed();
    if (ftruncate(fd.get(), 0) != 0) return HostErrorCode(errno, true);
  } else {
    if (const int error = RoomForEntry(place.dirRel, false)) return error;
    const AtExit closeAfter([this] { CloseDirectory(); });
    std::string leaf;
    int parent = -1;
    if (const int error = ParentForChange(place, parent, leaf)) return error;
    const bool current = BeforeOwnChange(place.dirRel);
    Changed();
    fd = openat(parent, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd.get() < 0) return HostErrorCode(errno, true, true);
    views_.View(place.dirRel).Add(leaf, false);
    Patched(place.dirRel, current);
    if (inUse) {
      if (const int error = MarkTemporary(place, fd.get())) return error;
    }
  }
  // Attributes the host cannot keep do not undo the file; a device condition does fail it.
  if (const int error = ApplyAttributes(fd.get(), attributes, place.leafHost, false, fresh); IsDeviceCondition(error))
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
  Changed();
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = when;
  times[1].tv_nsec = 0;
  return futimens(dir.get(), times) == 0 ? kOk : DosErrorFromErrno(errno);
}

int HostDirectoryMedium::Identify(const DosPath& path, FileIdentity& identity) {
  Place place;
  if (const int error = Resolve(path, place)) return error;
  if (!place.exists) return kFileNotFound;
  struct stat status;
  if (const struct stat* seen = SeenStatus(place)) {
    status = *seen;  // a file or directory itself, no link
  } else {
    HostFd fd(OpenBeneath(rootFd_, place.Rel(), O_PATH));
    if (fd.get() < 0 || fstat(fd.get(), &status) != 0) return kFileNotFound;
  }
  identity = FileIdentity{IdentitySpace(), static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  return kOk;
}

int HostDirectoryMedium::MediumIdentity(std::string& identity) {
  struct stat status;
  if (rootFd_ < 0 || fstat(rootFd_, &status) != 0) return kNotReady;
  identity = "folder:" + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
  return kOk;
}

int HostDirectoryMedium::HostPath(const DosPath& path, std::string& hostPath) {
  Place place;
  if (const int error = Resolve(path, place)) return error;
  // Existence is not tested, so a file still to be made gets a path too. The root has an empty rel
  // and gives directory_ without a trailing slash.
  const std::string rel = place.Rel();
  hostPath = directory_;
  if (!rel.empty()) hostPath += "/" + rel;
  return kOk;
}

int HostDirectoryMedium::OpenHostFile(const DosPath& path, int& fd) {
  Place place;
  if (const int error = Resolve(path, place)) return error;
  HostFd opened;
  struct stat info;
  if (const int error = OpenRegular(rootFd_, place.Rel(), O_RDONLY, opened, info)) return error;
  // The descriptor leaves the drive (a program may be given it): as a plain open makes it.
  fcntl(opened.get(), F_SETFL, 0);  // of the status flags it was opened with, only O_NONBLOCK can change
  fd = opened.release();
  return kOk;
}

// Goes down part by part, since a short name is known only to the view of its own directory. For
// "Docs/My notes.txt" it finds Docs in the root's view, then "My notes.txt" in the view of "Docs",
// collecting both short names. An empty tail gives the empty path. On failure path holds the parts
// found so far.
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
    path.emplace_back(entry->shortName);
    // Grows by the host name, not the short one, because views and host calls both work with host
    // paths.
    rel = JoinHost(rel, host);
  }
  return kOk;
}

}  // namespace platform::drives
