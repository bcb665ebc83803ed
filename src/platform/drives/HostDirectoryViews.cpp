// The 8.3 view of a host-directory drive: DOS paths resolved through the tables of its
// directories, and whether a table still shows its directory as it is.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "platform/drives/ErrnoToDos.h"
#include "platform/drives/HostDirectory.h"
#include "platform/drives/HostDirectoryMedium.h"
#include "platform/drives/HostDirectoryPlace.h"
#include "platform/drives/HostFd.h"
#include "platform/drives/SafePath.h"

namespace platform::drives {

namespace {

// Coarser than the tick of a host's file times (a jiffy where times have nanoseconds,
// two seconds where they have whole seconds only, as on FAT): a change made outside within
// one tick of the moment a directory was stamped may leave its times as they were.
constexpr std::int64_t kFineTickNanoseconds = 20'000'000;
constexpr std::int64_t kCoarseTickNanoseconds = 2'000'000'000;

std::int64_t Nanoseconds(std::int64_t seconds, std::int64_t nanoseconds) { return seconds * 1'000'000'000 + nanoseconds; }

}  // namespace

std::int64_t NowNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now.tv_sec, now.tv_nsec);
}

DirectoryStamp StampOfStat(const struct stat& info) {
  return DirectoryStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                        info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
}

// The stamp of directory rel now: taken once a request, and again after a change of its
// own. The root answers with its stat of the request (RootStatus); for another directory
// the request's open directory serves when it is that one, or when none is open yet;
// another one stays open, since a change may be holding it.
bool HostDirectoryMedium::StampOf(const std::string& rel, DirectoryStamp& stamp) {
  if (stampValid_ && stampRel_ == rel) {
    stamp = stamp_;
    return true;
  }
  struct stat info;
  if (rel.empty()) {
    const struct stat* root = RootStatus();
    if (!root) return false;
    info = *root;
  } else if (openDirFd_ < 0 || rel == openDirRel_) {
    const int dir = DirectoryFd(rel);
    if (dir < 0 || fstat(dir, &info) != 0) return false;
  } else {
    HostFd dir(OpenBeneath(rootFd_, rel, O_PATH | O_DIRECTORY));
    if (dir.get() < 0 || fstat(dir.get(), &info) != 0) return false;
  }
  stamp = StampOfStat(info);
  stamp_ = stamp;
  stampRel_ = rel;
  stampValid_ = true;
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
  const std::int64_t changed = std::max(Nanoseconds(now.modifiedSeconds, now.modifiedNanoseconds),
                                        Nanoseconds(now.changedSeconds, now.changedNanoseconds));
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

// Refreshes the table of a directory from one read of it, stamped as it was before the read;
// opened, when given, keeps the directory open for the caller.
int HostDirectoryMedium::Refresh(const std::string& rel, HostFd* opened) {
  const std::int64_t stampedAt = NowNanoseconds();
  HostFd dir(OpenBeneath(rootFd_, rel, O_RDONLY | O_DIRECTORY));
  if (dir.get() < 0) return HostErrorCode(-dir.get() == ENOENT ? ENOTDIR : -dir.get(), false);
  struct stat info;
  const bool stamped = fstat(dir.get(), &info) == 0;
  if (const int error = ReadShownNamesOf(rootFd_, rel, dir.get(), names_))
    return HostErrorCode(error == ENOENT ? ENOTDIR : error, false);
  if (opened) *opened = std::move(dir);
  DirectoryView& view = views_.View(rel);
  view.Refresh(names_);
  NoteRootRead(rel);
  if (stamped)
    view.Stamp(StampOfStat(info), stampedAt, false);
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

// Whether the entry host of directory dirRel is still there as the table shows it: a file
// or directory seen in its directory opened beneath the root, or a link that still resolves
// beneath it.
bool HostDirectoryMedium::StillThere(const std::string& dirRel, std::string_view host) {
  if (seenValid_ && seen_->host == host && seen_->dirRel == dirRel) return true;  // seen in this request
  const int dir = DirectoryFd(dirRel);
  if (dir < 0) return false;
  if (!seen_) seen_ = std::make_unique<SeenEntry>();
  seenValid_ = false;
  seen_->dirRel = dirRel;
  seen_->host = host;
  if (fstatat(dir, seen_->host.c_str(), &seen_->status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISREG(seen_->status.st_mode) || S_ISDIR(seen_->status.st_mode)) {
    seenValid_ = true;
    return true;
  }
  HostFd fd(OpenBeneath(rootFd_, JoinHost(dirRel, host), O_PATH));
  return fd.get() >= 0;
}

// What StillThere saw of the place's entry in this request, when nothing changed since.
const struct stat* HostDirectoryMedium::SeenStatus(const Place& place) const {
  if (!seenValid_ || place.root || seen_->host != place.leafHost || seen_->dirRel != place.dirRel) return nullptr;
  return &seen_->status;
}

// The built table of the directory that holds path's last name, reached through the tables
// alone (rel: its host path); null where a table on the way is not built or misses a name.
const DirectoryView* HostDirectoryMedium::HoldingTable(const DosPath& path, std::string& rel) {
  rel.clear();
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const DirectoryView* view = views_.Find(rel);
    const DirectoryView::Entry* entry = view && view->built() ? view->FindShort(path[i]) : nullptr;
    if (!entry) return nullptr;
    rel = JoinHost(rel, entry->host);
  }
  const DirectoryView* view = views_.Find(rel);
  return view && view->built() ? view : nullptr;
}

// A path whose directories the tables all know, checked on the host at once: one confined
// open of the whole path when the last name is known too, else the stamp of the directory
// that would hold it (which opens the way to it). False when the tables miss a name on
// the way or the host no longer agrees: Resolve then goes name by name.
bool HostDirectoryMedium::ResolveByTables(const DosPath& path, Place& place) {
  place = Place{};
  if (path.empty()) return true;
  std::string rel;
  const DirectoryView* view = HoldingTable(path, rel);
  if (!view) return false;
  place.dirRel = std::move(rel);
  place.root = false;
  if (const DirectoryView::Entry* entry = view->FindShort(path.back())) {
    if (!StillThere(place.dirRel, entry->host)) return false;
    place.leafHost = entry->host;
    place.exists = true;
    return true;
  }
  if (!Unchanged(place.dirRel)) return false;
  place.leafHost = HostNameForDosName(path.back());
  place.exists = false;
  return true;
}

bool HostDirectoryMedium::PlaceByTables(const DosPath& path, Place& place) {
  if (path.empty()) return false;
  place = Place{};
  std::string rel;
  const DirectoryView* view = HoldingTable(path, rel);
  const DirectoryView::Entry* entry = view ? view->FindShort(path.back()) : nullptr;
  if (!entry) return false;
  place.dirRel = std::move(rel);
  place.leafHost = entry->host;
  place.root = false;
  place.exists = true;
  return true;
}

int HostDirectoryMedium::Resolve(const DosPath& path, Place& place) {
  if (memoValid_ && memoPath_ == path) {
    place = *memo_;
    return kOk;
  }
  if (!ResolveByTables(path, place)) {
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
  }
  Memo(path, place);
  return kOk;
}

void HostDirectoryMedium::Memo(const DosPath& path, const Place& place) {
  memoPath_ = path;
  if (memo_)
    *memo_ = place;
  else
    memo_ = std::make_unique<Place>(place);
  memoValid_ = true;
}

// The host path of a directory through the tables alone, when every name on the way is in
// the table of its directory; no entry is looked at on the host.
bool HostDirectoryMedium::KnownRel(const DosPath& path, std::string& rel) {
  rel.clear();
  for (const std::string& name : path) {
    const DirectoryView* view = views_.Find(rel);
    const DirectoryView::Entry* entry = view && view->built() ? view->FindShort(name) : nullptr;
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

}  // namespace platform::drives
