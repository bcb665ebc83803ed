/*
 * Answers DOS-style requests on drives, directories, searches and file handles with host system
 * calls made beneath the host directory mapped to a drive letter. A path request splits off the
 * drive, opens that drive's directory and walks the path from there, turning short names into host
 * names through cached directory tables. The work runs as an attempt in a guarded loop that the
 * critical-error handler may order to run again, so an attempt must be able to start over. Open
 * files, pending searches, the handler and the last error live in one shared Kernel object.
 * Requests that add, remove or rename an entry change the cached table once the host call has
 * succeeded.
 */
#include "platform/kernel/DosKernel.h"
#include "platform/kernel/KernelState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "platform/drives/DiskCapacity.h"
#include "platform/drives/DosAttribXattr.h"
#include "platform/drives/DosTime.h"
#include "platform/drives/DriveMap.h"
#include "platform/drives/HostDirectory.h"
#include "platform/drives/ErrnoToDos.h"
#include "platform/pc/Idle.h"
#include "platform/drives/SafePath.h"
#include "platform/drives/ShortNames.h"
#include "platform/drives/ViewCache.h"
#include "platform/drives/Wildcard.h"
#include "platform/kernel/Medium.h"

namespace platform::kernel {

namespace {

constexpr int kMajorVersion = 5;
// Handles 0 to 4 are never given out here and FileOf refuses them; DOS programs know them as the
// standard devices.
constexpr int kFirstFileHandle = 5;
constexpr int kLastHandle = 254;
// A program may abandon a search without a word, so the number kept is bounded and RememberSearch
// drops the oldest.
constexpr std::size_t kMaxOpenSearches = 64;

// The answer of one attempt at a request: an error code, or a device condition for the
// critical-error handler.
struct Outcome {
  // Counts only while critical is below zero: Guarded looks at critical first, and the helpers
  // below never set both.
  int error = kOk;
  // -1 stands for no device condition. Zero is already a code, so tests compare with zero instead
  // of testing for truth.
  int critical = -1;
};

Outcome Ok() { return {}; }
Outcome Fail(int error) { return {error, -1}; }
Outcome Critical(int code) { return {kOk, code}; }
// A device condition takes precedence, so that the critical-error handler gets its say; only an
// errno that is no such condition becomes a plain DOS error.
Outcome FromErrno(int hostErrno, bool writing, bool parentMissing = false) {
  const int critical = CriticalCodeFromErrno(hostErrno, writing);
  if (critical >= 0) return Critical(critical);
  return Fail(DosErrorFromErrno(hostErrno, parentMissing));
}

struct OpenFile {
  // -1 marks a free slot: FileOf refuses it and NewHandle fills it again.
  int fd = -1;
  int drive = 0;
  // Both flags are checked before the host is called, so reading a write-only handle answers
  // access denied without touching the descriptor.
  bool canRead = false;
  bool canWrite = false;
};

struct Search {
  // Filled completely by FindFirst, so entries created or deleted while a program steps through
  // the search do not change what it gets.
  std::vector<FindData> found;
  std::size_t next = 0;
};

struct Kernel {
  CriticalHandler handler = nullptr;
  int lastError = kOk;
  bool breakChecking = false;
  std::vector<OpenFile> files;  // handle = index + kFirstFileHandle
  // Ordered by id, and ids only grow, so begin() is the search that was started first.
  std::map<std::uint64_t, Search> searches;
  // Not set back by ResetKernelState, so an id a program kept from before a reset matches no later
  // search.
  std::uint64_t nextSearch = 1;
};

Kernel& K() {
  static Kernel kernel;
  return kernel;
}

// Records a failure on its way out. Success leaves the last error as it was, so LastError answers
// with the latest failure even when later requests went well.
int Finish(int error) {
  if (error != kOk) K().lastError = error;
  return error;
}

// Runs a request, handing device conditions to the critical-error handler; Retry runs
// it again, every other answer fails it with 19 + the critical code. A request is work:
// the next keyboard poll is not slowed by the idle back-off.
int Guarded(int drive, const std::function<Outcome()>& attempt) {
  idle::NoteActivity();
  for (;;) {
    // The attempt runs from its beginning on a retry. Whatever must survive, such as the byte
    // counts of Read and Write, is therefore kept outside the lambda.
    const Outcome outcome = attempt();
    if (outcome.critical < 0) return Finish(outcome.error);
    const CriticalHandler handler = K().handler;
    // Without a handler a device condition fails the request at once, which also keeps this loop
    // from running for ever.
    const CriticalAction action = handler ? handler(outcome.critical, drive) : CriticalAction::kFail;
    if (action != CriticalAction::kRetry) return Finish(kWriteProtected + outcome.critical);
  }
}

// Owns one host descriptor and closes it at the end of its scope. It may also hold a negative
// value, which is never closed; callers use that to carry the negated errno that OpenBeneath and
// OpenParentBeneath return.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  // Closes what it held before, so the new descriptor must not be the one already owned. With
  // nothing held no call is made, and errno from a failed open in the same statement stays
  // readable.
  Fd& operator=(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
    return *this;
  }
  int get() const { return fd_; }
  // Gives up ownership without closing. Open and Create call it once the handle table holds the
  // number, since two owners would close the same descriptor.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// The drive a DOS path names and the rest of it.
int SplitDrive(const std::string& path, int& drive, std::string& rest) {
  if (path.size() >= 2 && path[1] == ':') {
    // Clearing bit 0x20 turns a small letter into its capital: 'c' is 0x63 and becomes 0x43, 'C',
    // which gives drive 2.
    const char letter = static_cast<char>(path[0] & ~0x20);
    if (letter < 'A' || letter > 'Z') return kInvalidDrive;
    drive = letter - 'A';
    rest = path.substr(2);
  } else {
    // A path without a letter belongs to the current drive, and that drive too must be mapped to
    // pass the check below.
    drive = CurrentDriveIndex();
    rest = path;
  }
  return DriveAt(drive).mapped ? kOk : kInvalidDrive;
}

// Opens a drive's directory; a missing one is a drive that is not ready.
Outcome OpenRoot(int drive, Fd& root) {
  const Drive& d = DriveAt(drive);
  if (!d.mapped) return Fail(kInvalidDrive);
  // O_PATH gives a descriptor that serves only as the starting point for later lookups; the
  // directory's contents cannot be read through it.
  const int fd = open(d.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    root = fd;
    return Ok();
  }
  if (errno == ENOENT || errno == ENOTDIR) return Critical(kCriticalNotReady);
  return FromErrno(errno, false);
}

// A write-protected drive is a device condition and not a plain error, so the handler may answer
// Retry. Each attempt asks the drive again, and a drive made writable in the meantime then passes.
Outcome WriteProtectCheck(int drive) {
  return DriveAt(drive).readOnly ? Critical(kCriticalWriteProtected) : Ok();
}

// Empty parts are dropped, so leading, trailing and doubled separators vanish: "\A\\B/" gives A
// and B. Whether the path was absolute must be checked on the original string, as Resolve does.
std::vector<std::string> SplitDos(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// An empty dir is the root and gets no backslash, which keeps DOS paths in the form the current
// directories are stored in: "GAMES\OLD", not "\GAMES\OLD".
std::string JoinDos(const std::string& dir, const std::string& name) { return dir.empty() ? name : dir + "\\" + name; }

// Refreshes the table of a directory from one read of it.
Outcome RefreshView(int root, int drive, const std::string& rel) {
  int error = 0;
  std::vector<std::string> names = ReadShownNames(root, rel, error);
  // A directory that has gone is reported like a path part that is not a directory, not like a
  // missing file.
  if (error != 0) return FromErrno(error == ENOENT ? ENOTDIR : error, false);
  CachedView(drive, rel).Refresh(std::move(names));
  return Ok();
}

// The host name behind a short name in a directory, re-reading the directory when the
// table does not know the name or the entry it knows has gone.
Outcome LookUp(int root, int drive, const std::string& dirRel, const std::string& shortName, std::string& host,
               bool& found) {
  DirectoryView& view = CachedView(drive, dirRel);
  found = false;
  if (view.built()) {
    if (const auto* entry = view.FindShort(shortName)) {
      // The table may be older than the directory. Opening with O_PATH only proves that the entry
      // is still there; it neither reads the file nor blocks on a device or pipe.
      const int fd = OpenBeneath(root, JoinHost(dirRel, entry->host), O_PATH);
      if (fd >= 0) {
        close(fd);
        host = entry->host;
        found = true;
        return Ok();
      }
    }
  }
  // Reached when the table was never built, does not know the name, or names an entry that can no
  // longer be opened. A name still unknown after this read is no error: the call succeeds with
  // found left false.
  if (Outcome refreshed = RefreshView(root, drive, dirRel); refreshed.critical >= 0 || refreshed.error) return refreshed;
  if (const auto* entry = view.FindShort(shortName)) {
    host = entry->host;
    found = true;
  }
  return Ok();
}

// Where a DOS path leads on its drive.
struct Location {
  int drive = 0;
  std::string dirRel;    // host path of the directory that holds the last part
  std::string dosDir;    // its DOS path, short names, no leading backslash
  std::string leafDos;   // the last part, normalized; empty for the root
  std::string leafHost;  // its host name: the entry's, or the typed name in capitals
  bool leafValid = true;
  bool exists = false;
  // An invalid last part may leave leafDos empty too, so leafValid must hold before the location
  // counts as the root.
  bool IsRoot() const { return leafDos.empty() && leafValid; }
  // Used for opening and for cache keys, so it carries host names; Dos() is its counterpart in
  // short names, for current directories and comparisons.
  std::string Rel() const { return leafDos.empty() ? dirRel : JoinHost(dirRel, leafHost); }
  std::string Dos() const { return leafDos.empty() ? dosDir : JoinDos(dosDir, leafDos); }
};

// Resolves the path after the drive: every directory on the way must exist; the last part
// need not. ".." at the root stays at the root.
Outcome Resolve(int root, int drive, const std::string& rest, Location& where) {
  where = Location{};
  where.drive = drive;
  std::vector<std::string> parts;
  // A relative path starts with the parts of the drive's current directory. With "GAMES\OLD"
  // current, "..\NEW" pops OLD and gives GAMES, NEW, while "\NEW" gives NEW alone.
  if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) parts = SplitDos(CurrentDirectoryOf(drive));
  for (std::string& part : SplitDos(rest)) {
    if (part == ".") continue;
    // Dots are worked out on the text before any lookup, so "NONE\..\A" succeeds even if NONE does
    // not exist.
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  // Nothing left means the root: leafDos stays empty, which is what IsRoot tests.
  if (parts.empty()) {
    where.exists = true;
    return Ok();
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    std::string name;
    // A bad name in the middle ends the walk. A bad last part is handed back with leafValid false,
    // because the callers answer it differently: Open says file not found, Create says path not
    // found.
    if (!NormalizeDosName(parts[i], name)) {
      if (!last) return Fail(kPathNotFound);
      where.leafValid = false;
      where.leafDos = UpperDosName(parts[i]);
      return Ok();
    }
    std::string host;
    bool found = false;
    // Each part is looked up in the directory found so far, so dirRel must already hold the host
    // names of the parts before it.
    if (Outcome looked = LookUp(root, drive, where.dirRel, name, host, found); looked.critical >= 0 || looked.error)
      return looked;
    if (!last) {
      if (!found) return Fail(kPathNotFound);
      where.dirRel = JoinHost(where.dirRel, host);
      where.dosDir = JoinDos(where.dosDir, name);
      continue;
    }
    where.leafDos = name;
    where.exists = found;
    where.leafHost = found ? host : HostNameForDosName(name);
  }
  return Ok();
}

// Drive, root and location of a path, in one step of a request.
struct Target {
  // Keeps the drive's directory open for as long as the location is in use; the later opens of the
  // request start from this same descriptor.
  Fd root;
  Location where;
};

Outcome Locate(int drive, const std::string& rest, Target& target) {
  if (Outcome opened = OpenRoot(drive, target.root); opened.critical >= 0 || opened.error) return opened;
  return Resolve(target.root.get(), drive, rest, target.where);
}

bool Failed(const Outcome& outcome) { return outcome.critical >= 0 || outcome.error != kOk; }

// Reads the entry's details through the directory that holds it. The root has no such directory,
// so it is inspected through a descriptor of itself and an empty name. Callers check existence
// first; an entry that vanished since then ends as file not found.
Outcome Inspect(const Target& target, EntryInfo& info) {
  std::string leaf;
  Fd parent(OpenParentBeneath(target.root.get(), target.where.Rel(), leaf));
  if (parent.get() < 0) return FromErrno(-parent.get(), false, true);
  const Location& where = target.where;
  const std::string dirRel = where.leafDos.empty() ? std::string() : where.dirRel;
  if (where.IsRoot()) {
    Fd self(OpenBeneath(target.root.get(), "", O_PATH | O_DIRECTORY));
    if (self.get() < 0) return FromErrno(-self.get(), false);
    if (!InspectEntry(target.root.get(), self.get(), DriveAt(where.drive).directory, "", "", info))
      return Fail(kPathNotFound);
    return Ok();
  }
  if (!InspectEntry(target.root.get(), parent.get(), DriveAt(where.drive).directory, dirRel, leaf, info))
    return Fail(kFileNotFound);
  return Ok();
}

// Locates the path of a request that changes the drive, once the drive takes writes.
Outcome LocateForChange(int drive, const std::string& rest, Target& target) {
  // Protection is checked before the path is looked at, so on a protected drive even a path that
  // does not exist raises the device condition.
  if (Outcome protect = WriteProtectCheck(drive); Failed(protect)) return protect;
  return Locate(drive, rest, target);
}

// The entry a request acts on: one that exists and is not the root.
Outcome InspectNamedEntry(const Target& target, EntryInfo& info) {
  const Location& where = target.where;
  // The invalid and missing cases go before the root check, since Inspect would otherwise look for
  // a name that is not there.
  if (!where.leafValid || !where.exists) return Fail(kFileNotFound);
  if (where.IsRoot()) return Fail(kAccessDenied);
  return Inspect(target, info);
}

// Opens the directory that holds the last part of rel, to change an entry in it.
Outcome OpenParentForChange(int root, const std::string& rel, Fd& parent, std::string& leaf) {
  // leaf receives the last part of rel. Callers change the entry by this name relative to parent,
  // so the path is not walked a second time for the change itself.
  parent = OpenParentBeneath(root, rel, leaf);
  if (parent.get() < 0) return FromErrno(-parent.get(), true, true);
  return Ok();
}

// For a drive of fixed capacity: whether one more entry fits in the directory dirRel
// (the root has its fixed entries; a subdirectory grows by whole clusters) and, for a
// new directory, its first cluster.
Outcome RoomForEntry(int root, int drive, const std::string& dirRel, bool directory) {
  const DiskFormat* format = MediumFormatAt(root, drive);
  // A drive without a fixed format has no table limits here; the host's own answer to the later
  // call decides.
  if (!format) return Ok();
  const DiskUsage usage = MeasureUsage(root, *format);
  // A new directory takes a cluster at once, a new file none until data is written. One more is
  // needed if the parent must grow: a directory made in a subdirectory whose clusters are full
  // needs 1 + 1 = 2.
  std::uint64_t needed = directory ? 1 : 0;
  if (dirRel.empty()) {
    if (usage.rootEntries >= format->rootEntries) return Fail(kAccessDenied);
  } else {
    int error = 0;
    const std::uint64_t entries = ReadShownNames(root, dirRel, error).size();
    if (DirectoryClusters(entries + 1, *format) > DirectoryClusters(entries, *format)) ++needed;
  }
  if (usage.usedClusters + needed > format->dataClusters) return Fail(kAccessDenied);
  return Ok();
}

// Keeps the current directories of a drive pointing at a renamed directory.
void FollowRename(int drive, const std::string& fromDos, const std::string& toDos) {
  const std::string& current = CurrentDirectoryOf(drive);
  // With "GAMES" renamed to "PLAY", a current directory "GAMES" becomes "PLAY" and "GAMES\OLD"
  // becomes "PLAY\OLD". The test for the backslash leaves "GAMES2" alone, which merely begins with
  // the same letters.
  if (current == fromDos) {
    SetCurrentDirectoryOf(drive, toDos);
  } else if (current.size() > fromDos.size() && current.compare(0, fromDos.size(), fromDos) == 0 &&
             current[fromDos.size()] == '\\') {
    SetCurrentDirectoryOf(drive, toDos + current.substr(fromDos.size()));
  }
}

// Handle 7 is index 2. The result points into the table and is good only until the table grows or
// is cleared; null covers handles below the first, past the end and closed ones.
OpenFile* FileOf(int handle) {
  const int index = handle - kFirstFileHandle;
  auto& files = K().files;
  if (index < 0 || index >= static_cast<int>(files.size()) || files[index].fd < 0) return nullptr;
  return &files[index];
}

int NewHandle(const OpenFile& file) {
  auto& files = K().files;
  // The lowest free handle is used first, as DOS programs expect, and the table grows only when no
  // slot is free.
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].fd < 0) {
      files[i] = file;
      return static_cast<int>(i) + kFirstFileHandle;
    }
  }
  // The table ends at 250 files: with 249 in it the next handle is 249 + 5 = 254, which is still
  // allowed; with 250 it would be 255. On -1 the caller still owns the descriptor.
  if (files.size() + kFirstFileHandle > kLastHandle) return -1;
  files.push_back(file);
  return static_cast<int>(files.size()) - 1 + kFirstFileHandle;
}

// Opens an existing regular file beneath the root without blocking on what is not one.
Outcome OpenRegular(const Target& target, int access, Fd& fd) {
  fd = OpenBeneath(target.root.get(), target.where.Rel(), access | O_NONBLOCK | O_NOCTTY);
  if (fd.get() < 0) return FromErrno(-fd.get(), access != O_RDONLY);
  struct stat info;
  // Checked on the open descriptor and not on the name, so it is the very object the handle will
  // use.
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return Fail(kAccessDenied);
  // The flag was wanted for the open alone; it is taken off before the descriptor goes into the
  // handle table.
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return Ok();
}

Outcome ApplyAttributes(int fd, std::uint8_t attributes, const std::string& hostName, bool directory) {
  struct stat info;
  if (fstat(fd, &info) != 0) return FromErrno(errno, true);
  mode_t mode = info.st_mode & 07777;
  // Read-only takes the write bits from everyone, but clearing it gives writing back to the owner
  // alone: 0666 becomes 0444 and then 0644.
  mode = (attributes & kAttrReadOnly) ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  if (mode != (info.st_mode & 07777) && fchmod(fd, mode) != 0) return FromErrno(errno, true);
  const bool dotName = !hostName.empty() && hostName[0] == '.';
  const std::uint8_t wanted = attributes & (kAttrHidden | kAttrSystem | kAttrArchive);
  // What the entry shows with nothing stored: hidden for a name with a leading dot, archive for a
  // file.
  const std::uint8_t plain = static_cast<std::uint8_t>((dotName ? kAttrHidden : 0) | (directory ? 0 : kAttrArchive));
  if (dotName && !(wanted & kAttrHidden)) return Fail(kAccessDenied);  // a leading dot is always hidden
  // Bits the host shows by itself need no stored attribute; anything else is stored.
  const std::uint8_t shownAnyway = directory ? (plain & ~kAttrArchive) : plain;
  // The archive bit is left out for directories, so asking for it there neither stores anything
  // nor fails.
  const std::uint8_t stored = directory ? (wanted & ~kAttrArchive) : wanted;
  // A plain file set to archive matches what is shown anyway, so a stored value is removed. With
  // archive cleared the wanted value is 0, which differs and must be written down.
  const int error = stored == shownAnyway ? RemoveDosAttrib(fd) : WriteDosAttrib(fd, stored);
  if (error == 0) return Ok();
  // On a host file system without extended attributes a lost archive bit is put up with. Hidden or
  // system bits that the name does not imply still fail, as the program would otherwise believe
  // they were set.
  if (error == ENOTSUP && !(wanted & (kAttrHidden | kAttrSystem) & ~plain)) return Ok();  // archive only
  return FromErrno(error, true);
}

std::uint64_t RememberSearch(Search search) {
  // Room is made before the new search goes in, so the map never holds more than kMaxOpenSearches.
  // A program still stepping through a dropped search is told that there are no more files.
  Kernel& k = K();
  while (k.searches.size() >= kMaxOpenSearches) k.searches.erase(k.searches.begin());
  const std::uint64_t id = k.nextSearch++;
  k.searches.emplace(id, std::move(search));
  return id;
}

// Hands out one entry and drops the search with its last one, so finished searches take no room.
// id is a copy on purpose: FindNext passes found.search together with found, which is overwritten
// here.
int TakeNext(std::uint64_t id, FindData& found) {
  auto& searches = K().searches;
  const auto it = searches.find(id);
  if (it == searches.end()) return kNoMoreFiles;
  Search& search = it->second;
  if (search.next >= search.found.size()) {
    searches.erase(it);
    return kNoMoreFiles;
  }
  found = search.found[search.next++];
  found.search = id;
  if (search.next >= search.found.size()) searches.erase(it);
  return kOk;
}

FindData ToFindData(const EntryInfo& info, const std::string& name) {
  FindData data;
  data.attributes = info.attributes;
  data.date = info.date;
  data.time = info.time;
  data.size = info.directory ? 0 : info.size;
  data.name = name;
  return data;
}

// Collects what a search finds in the directory dirRel.
Outcome Collect(const Target& target, const std::string& dirRel, bool isRoot, const std::string& pattern,
                std::uint8_t mask, Search& search) {
  // Fills search with everything that matches, in three steps: bring the directory's table up to
  // date, add the dot entries, then test the table's short names against the pattern. Finding
  // nothing is no error here; FindFirst turns an empty result into file not found.
  const int root = target.root.get();
  const int drive = target.where.drive;
  if (mask == kAttrVolume) return Ok();  // a label search: host directories have none
  // One name: looked up, so the directory is read again only when the table does not
  // know it; a pattern reads the directory again and merges what changed.
  const bool oneName = !HasWildcards(pattern);
  std::string oneHost;
  bool oneFound = false;
  if (oneName) {
    std::string name;
    // A name that is not a valid DOS name leaves oneFound false, so it matches nothing and raises
    // no error.
    if (NormalizeDosName(pattern, name)) {
      if (Outcome looked = LookUp(root, drive, dirRel, name, oneHost, oneFound); Failed(looked)) return looked;
    }
  } else if (Outcome refreshed = RefreshView(root, drive, dirRel); Failed(refreshed)) {
    return refreshed;
  }
  Fd dir(OpenBeneath(root, dirRel, O_PATH | O_DIRECTORY));
  if (dir.get() < 0) return FromErrno(-dir.get(), false, true);
  const std::string& drivePath = DriveAt(drive).directory;
  // An entry that cannot be inspected, for example because it was deleted after the read, is left
  // out and the search goes on.
  auto consider = [&](const std::string& host, const std::string& shortName) {
    EntryInfo info;
    if (!InspectEntry(root, dir.get(), drivePath, dirRel, host, info)) return;
    if (AttributesMatch(info.attributes, mask)) search.found.push_back(ToFindData(info, shortName));
  };
  // The root has no dot entries. In a subdirectory both carry the date of the directory itself,
  // and only when the mask asks for directories.
  if (!isRoot && (mask & kAttrDirectory)) {
    EntryInfo self;
    if (InspectEntry(root, dir.get(), drivePath, dirRel, "", self)) {
      self.attributes = kAttrDirectory;
      for (const char* dots : {".", ".."})
        if (WildcardMatches(pattern, dots)) search.found.push_back(ToFindData(self, dots));
    }
  }
  const DirectoryView& view = CachedView(drive, dirRel);
  if (oneName) {
    if (oneFound)
      if (const auto* entry = view.FindHost(oneHost)) consider(entry->host, entry->shortName);
    return Ok();
  }
  // The pattern is converted once and then compared with the short names, so a long host name is
  // found by the short name the program sees.
  const EntryForm form = ToEntryForm(pattern);
  view.ForEach([&](const DirectoryView::Entry& entry) {
    if (EntryFormMatches(form, entry.shortName)) consider(entry.host, entry.shortName);
  });
  return Ok();
}

// Splits the drive off a path and runs the request on it, guarded; a path without a
// mapped drive fails at once.
int OnPath(const std::string& path, const std::function<Outcome(int drive, const std::string& rest)>& attempt) {
  // The split happens outside the guarded loop: an unmapped drive is a plain error that the
  // critical-error handler never sees.
  int drive = 0;
  std::string rest;
  if (const int error = SplitDrive(path, drive, rest)) return Finish(error);
  return Guarded(drive, [&] { return attempt(drive, rest); });
}

}  // namespace

void ResetKernelState() {
  // Closes the open files and forgets searches, last error and directory tables. The
  // critical-error handler and the break flag stay as they were set.
  Kernel& k = K();
  for (OpenFile& file : k.files)
    if (file.fd >= 0) close(file.fd);
  k.files.clear();
  k.searches.clear();
  k.lastError = kOk;
  ForgetAllViews();
}

CriticalHandler GetCriticalHandler() { return K().handler; }
void SetCriticalHandler(CriticalHandler handler) { K().handler = handler; }

int Version() { return kMajorVersion; }

int GetCurrentDrive() { return CurrentDriveIndex(); }

int SetCurrentDrive(int drive) {
  // An unmapped drive is ignored without an error. The answer is the number of drive letters
  // either way, so a caller has to ask GetCurrentDrive to learn whether the change took effect.
  if (DriveAt(drive).mapped) SetCurrentDriveIndex(drive);
  return kDriveLetters;
}

bool DriveMapped(int drive) { return DriveAt(drive).mapped; }

int GetCurrentDirectory(int drive, std::string& path) {
  // Here 0 is the current drive and 1 is A, while the drive tables count A as 0.
  const int index = drive == 0 ? CurrentDriveIndex() : drive - 1;
  if (!DriveAt(index).mapped) return Finish(kInvalidDrive);
  path = CurrentDirectoryOf(index);
  return kOk;
}

int ChangeDirectory(const std::string& path) {
  return OnPath(path, [&](int drive, const std::string& rest) -> Outcome {
    Target target;
    if (Outcome located = Locate(drive, rest, target); Failed(located)) return located;
    const Location& where = target.where;
    if (!where.leafValid || !where.exists) return Fail(kPathNotFound);
    // The lookup proves only that the name exists; opening with O_DIRECTORY makes sure it is a
    // directory before it becomes the current one.
    Fd dir(OpenBeneath(target.root.get(), where.Rel(), O_PATH | O_DIRECTORY));
    if (dir.get() < 0) return FromErrno(-dir.get() == ENOENT ? ENOTDIR : -dir.get(), false);
    SetCurrentDirectoryOf(drive, where.Dos());
    return Ok();
  });
}

int MakeDirectory(const std::string& path) {
  return OnPath(path, [&](int drive, const std::string& rest) -> Outcome {
    Target target;
    if (Outcome located = LocateForChange(drive, rest, target); Failed(located)) return located;
    const Location& where = target.where;
    if (!where.leafValid) return Fail(kPathNotFound);
    // An existing name of either kind, file or directory, is refused with access denied.
    if (where.IsRoot() || where.exists) return Fail(kAccessDenied);
    if (Outcome room = RoomForEntry(target.root.get(), drive, where.dirRel, true); Failed(room)) return room;
    std::string leaf;
    Fd parent;
    if (Outcome opened = OpenParentForChange(target.root.get(), where.Rel(), parent, leaf); Failed(opened)) return opened;
    if (mkdirat(parent.get(), leaf.c_str(), 0777) != 0) return FromErrno(errno, true, true);
    // Added after the host made the directory, so a failed request leaves the table as it was.
    CachedView(drive, where.dirRel).Add(leaf);
    return Ok();
  });
}

int RemoveDirectory(const std::string& path) {
  return OnPath(path, [&](int drive, const std::string& rest) -> Outcome {
    Target target;
    if (Outcome located = LocateForChange(drive, rest, target); Failed(located)) return located;
    const Location& where = target.where;
    if (!where.leafValid || !where.exists) return Fail(kPathNotFound);
    if (where.IsRoot()) return Fail(kAccessDenied);
    // Compared as DOS paths, the form in which current directories are stored. This drive's
    // current directory gets an error of its own instead of being removed.
    if (where.Dos() == CurrentDirectoryOf(drive)) return Fail(kCurrentDirectory);
    EntryInfo info;
    if (Outcome inspected = Inspect(target, info); Failed(inspected)) return inspected;
    if (!info.directory) return Fail(kPathNotFound);
    if (info.attributes & kAttrReadOnly) return Fail(kAccessDenied);
    std::string leaf;
    Fd parent;
    if (Outcome opened = OpenParentForChange(target.root.get(), where.Rel(), parent, leaf); Failed(opened)) return opened;
    // The host itself refuses a directory that still has entries, including ones that the drive
    // does not show.
    if (unlinkat(parent.get(), leaf.c_str(), AT_REMOVEDIR) != 0) return FromErrno(errno, true);
    CachedView(drive, where.dirRel).Remove(leaf);
    // The parent's table loses the entry, and the tables of the removed directory go too;
    // otherwise a new directory of the same name would start with old short names.
    ForgetViews(drive, where.Rel());
    return Ok();
  });
}

int Rename(const std::string& from, const std::string& to) {
  int drive = 0, toDrive = 0;
  std::string rest, toRest;
  if (const int error = SplitDrive(from, drive, rest)) return Finish(error);
  if (const int error = SplitDrive(to, toDrive, toRest)) return Finish(error);
  // Decided before anything is opened: a rename never copies data, so both names must be on one
  // drive.
  if (toDrive != drive) return Finish(kNotSameDevice);
  return Guarded(drive, [&]() -> Outcome {
    Target source;
    if (Outcome located = LocateForChange(drive, rest, source); Failed(located)) return located;
    Location dest;
    // Resolved against the source's root descriptor, so both paths are walked from the same opened
    // directory.
    if (Outcome located = Resolve(source.root.get(), drive, toRest, dest); Failed(located)) return located;
    const Location& old = source.where;
    if (!old.leafValid || !old.exists) return Fail(kFileNotFound);
    if (old.IsRoot()) return Fail(kAccessDenied);
    if (!dest.leafValid || dest.IsRoot()) return Fail(kAccessDenied);
    // Also covers renaming an entry to its own name, since that name exists.
    if (dest.exists) return Fail(kAccessDenied);
    EntryInfo info;
    if (Outcome inspected = Inspect(source, info); Failed(inspected)) return inspected;
    // A directory can get a new name but not a new parent; files may move between directories of
    // the drive.
    if (info.directory && dest.dirRel != old.dirRel) return Fail(kAccessDenied);
    // Within one directory the entry count stays the same, so room is measured only for a move.
    if (dest.dirRel != old.dirRel) {
      if (Outcome room = RoomForEntry(source.root.get(), drive, dest.dirRel, false); Failed(room)) return room;
    }
    std::string oldLeaf, newLeaf;
    Fd oldParent, newParent;
    if (Outcome opened = OpenParentForChange(source.root.get(), old.Rel(), oldParent, oldLeaf); Failed(opened))
      return opened;
    if (Outcome opened = OpenParentForChange(source.root.get(), dest.Rel(), newParent, newLeaf); Failed(opened))
      return opened;
    if (renameat2(oldParent.get(), oldLeaf.c_str(), newParent.get(), newLeaf.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno == EXDEV) return Fail(kNotSameDevice);
      // EINVAL and ENOSYS mean that the file system or kernel does not know the no-replace flag.
      // The new name is then tested first, because plain renameat would silently replace an
      // existing file.
      if (errno != EINVAL && errno != ENOSYS) return FromErrno(errno, true);
      struct stat existing;
      if (fstatat(newParent.get(), newLeaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) return Fail(kAccessDenied);
      if (renameat(oldParent.get(), oldLeaf.c_str(), newParent.get(), newLeaf.c_str()) != 0)
        return FromErrno(errno, true);
    }
    CachedView(drive, old.dirRel).Remove(oldLeaf);
    CachedView(drive, dest.dirRel).Add(newLeaf);
    if (info.directory) {
      // The tables below a renamed directory are keyed by path, so they move along with it, and a
      // current directory inside it follows.
      MoveViews(drive, old.Rel(), dest.Rel());
      FollowRename(drive, old.Dos(), dest.Dos());
    }
    return Ok();
  });
}

int Delete(const std::string& path) {
  return OnPath(path, [&](int drive, const std::string& rest) -> Outcome {
    Target target;
    if (Outcome located = LocateForChange(drive, rest, target); Failed(located)) return located;
    const Location& where = target.where;
    EntryInfo info;
    if (Outcome inspected = InspectNamedEntry(target, info); Failed(inspected)) return inspected;
    // The read-only bit must be checked here: the host decides on unlinking by the rights of the
    // directory, not by those of the file.
    if (info.directory || (info.attributes & kAttrReadOnly)) return Fail(kAccessDenied);
    std::string leaf;
    Fd parent;
    if (Outcome opened = OpenParentForChange(target.root.get(), where.Rel(), parent, leaf); Failed(opened)) return opened;
    if (unlinkat(parent.get(), leaf.c_str(), 0) != 0) return FromErrno(errno, true);
    CachedView(drive, where.dirRel).Remove(leaf);
    return Ok();
  });
}

int GetAttributes(const std::string& path, std::uint8_t& attributes) {
  return OnPath(path, [&](int drive, const std::string& rest) -> Outcome {
    Target target;
    if (Outcome located = Locate(drive, rest, target); Failed(located)) return located;
    if (!target.where.leafValid || !target.where.exists) return Fail(kFileNotFound);
    EntryInfo info;
    if (Outcome inspected = Inspect(target, info); Failed(inspected)) return inspected;
    // The root has no entry of its own in DOS, so it reports the directory bit alone, whatever the
    // host directory shows.
    attributes = target.where.IsRoot() ? kAttrDirectory : info.attributes;
    return Ok();
  });
}

int SetAttributes(const std::string& path, std::uint8_t attributes) {
  return OnPath(path, [&](int drive, const std::string& rest) -> Outcome {
    Target target;
    if (Outcome located = LocateForChange(drive, rest, target); Failed(located)) return located;
    const Location& where = target.where;
    EntryInfo info;
    if (Outcome inspected = InspectNamedEntry(target, info); Failed(inspected)) return inspected;
    if (attributes & kAttrVolume) return Fail(kAccessDenied);
    // The directory bit may be passed for a directory, so that a value from GetAttributes can be
    // written back, but it cannot turn a file into one. It is masked off before the attributes are
    // applied.
    if ((attributes & kAttrDirectory) && !info.directory) return Fail(kAccessDenied);
    // Opened for reading even though attributes change: an O_PATH descriptor would not do for
    // fchmod. O_NONBLOCK keeps a named pipe from stalling the request.
    Fd fd(OpenBeneath(target.root.get(), where.Rel(),
                      (info.directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return FromErrno(-fd.get(), true);
    return ApplyAttributes(fd.get(), attributes & ~kAttrDirectory, where.leafHost, info.directory);
  });
}

int FindFirst(const std::string& pattern, std::uint8_t attributeMask, FindData& found) {
  std::uint64_t id = 0;
  const int result = OnPath(pattern, [&](int drive, const std::string& rest) -> Outcome {
    const std::size_t cut = rest.find_last_of("\\/");
    const std::string dirPart = cut == std::string::npos ? std::string() : rest.substr(0, cut + 1);
    const std::string pattern = cut == std::string::npos ? rest : rest.substr(cut + 1);
    Target target;
    // "SUB\*.TXT" splits into "SUB\" and "*.TXT", and the directory is resolved as "SUB\.". The
    // dot keeps the separator, so "\*.*" still means the root, and makes a bare pattern mean the
    // current directory.
    const std::string dirPath = dirPart.empty() ? std::string(".") : dirPart + ".";
    if (Outcome located = Locate(drive, dirPath, target); Failed(located)) return located;
    const Location& where = target.where;
    if (!where.exists) return Fail(kPathNotFound);
    Search search;
    if (!pattern.empty()) {
      if (Outcome collected = Collect(target, where.Rel(), where.IsRoot() && where.dosDir.empty(), pattern,
                                      attributeMask, search);
          Failed(collected))
        return collected;
    }
    if (search.found.empty()) return Fail(kFileNotFound);
    // Stored only when something was found, so the TakeNext after the loop has a first entry to
    // deliver.
    id = RememberSearch(std::move(search));
    return Ok();
  });
  if (result != kOk) return result;
  return Finish(TakeNext(id, found));
}

// found is both input and output: its search field from the previous answer names the search to go
// on with.
int FindNext(FindData& found) { return Finish(TakeNext(found.search, found)); }

int WalkDirectory(const std::string& path, const std::string& pattern, std::vector<std::string>& subdirectories,
                  std::vector<FindData>& matches) {
  return OnPath(path, [&](int drive, const std::string& rest) -> Outcome {
    // Cleared within the attempt, so a retry does not add to what an earlier try had collected.
    subdirectories.clear();
    matches.clear();
    Target target;
    if (Outcome located = Locate(drive, rest, target); Failed(located)) return located;
    const Location& where = target.where;
    if (!where.leafValid || !where.exists) return Fail(kPathNotFound);
    const int root = target.root.get();
    const std::string rel = where.Rel();
    int error = 0;
    std::vector<ShownEntry> shown = ReadShownEntries(root, rel, error);
    if (error != 0) return FromErrno(error == ENOENT ? ENOTDIR : error, false);
    std::vector<std::string> names, directories;
    names.reserve(shown.size());
    for (ShownEntry& entry : shown) {
      // The name is copied here before the next line moves it away. The list is sorted afterwards
      // because binary_search below depends on it.
      if (entry.directory) directories.push_back(entry.name);
      names.push_back(std::move(entry.name));
    }
    std::sort(directories.begin(), directories.end());
    DirectoryView& view = CachedView(drive, rel);
    view.Refresh(std::move(names));
    Fd dir(OpenBeneath(root, rel, O_PATH | O_DIRECTORY));
    if (dir.get() < 0) return FromErrno(-dir.get() == ENOENT ? ENOTDIR : -dir.get(), false);
    const std::string& drivePath = DriveAt(drive).directory;
    const EntryForm form = ToEntryForm(pattern);
    view.ForEach([&](const DirectoryView::Entry& entry) {
      // Every subdirectory is returned whether or not it fits the pattern, so a caller can go down
      // the whole tree. Files must match, and an empty pattern returns none. No attribute mask
      // applies, so hidden files are among the matches.
      if (std::binary_search(directories.begin(), directories.end(), entry.host)) {
        subdirectories.push_back(entry.shortName);
      } else if (!pattern.empty() && EntryFormMatches(form, entry.shortName)) {
        EntryInfo info;
        if (InspectEntry(root, dir.get(), drivePath, rel, entry.host, info, false))
          matches.push_back(ToFindData(info, entry.shortName));
      }
    });
    return Ok();
  });
}

int Open(const std::string& path, int mode, int& handle) {
  // Only the low three bits choose the access; higher bits of mode are ignored. Values above
  // read-write fail as an invalid function.
  const int access = mode & 0x07;
  const bool writing = access != kOpenRead;
  return OnPath(path, [&](int drive, const std::string& rest) -> Outcome {
    if (access > kOpenReadWrite) return Fail(kInvalidFunction);
    Target target;
    // Opening for reading leaves out the write-protect check, so files on a protected drive can
    // still be read.
    if (Outcome located = writing ? LocateForChange(drive, rest, target) : Locate(drive, rest, target); Failed(located))
      return located;
    EntryInfo info;
    if (Outcome inspected = InspectNamedEntry(target, info); Failed(inspected)) return inspected;
    if (info.directory || (writing && (info.attributes & kAttrReadOnly))) return Fail(kAccessDenied);
    const int flags = access == kOpenRead ? O_RDONLY : access == kOpenWrite ? O_WRONLY : O_RDWR;
    Fd fd;
    if (Outcome opened = OpenRegular(target, flags, fd); Failed(opened)) return opened;
    // The table copies the descriptor number. If it is full, fd still owns the descriptor and
    // closes it on return; release comes only after success.
    const int newHandle = NewHandle(OpenFile{fd.get(), drive, access != kOpenWrite, writing});
    if (newHandle < 0) return Fail(kTooManyOpenFiles);
    fd.release();
    handle = newHandle;
    return Ok();
  });
}

int Create(const std::string& path, std::uint8_t attributes, int& handle) {
  return OnPath(path, [&](int drive, const std::string& rest) -> Outcome {
    Target target;
    if (Outcome located = LocateForChange(drive, rest, target); Failed(located)) return located;
    const Location& where = target.where;
    if (!where.leafValid) return Fail(kPathNotFound);
    if (where.IsRoot()) return Fail(kAccessDenied);
    if (attributes & (kAttrVolume | kAttrDirectory)) return Fail(kAccessDenied);
    Fd fd;
    if (where.exists) {
      EntryInfo info;
      if (Outcome inspected = Inspect(target, info); Failed(inspected)) return inspected;
      // Creating over an existing file empties it, so a directory or a read-only file has to be
      // refused before the truncation.
      if (info.directory || (info.attributes & kAttrReadOnly)) return Fail(kAccessDenied);
      if (Outcome opened = OpenRegular(target, O_RDWR, fd); Failed(opened)) return opened;
      if (ftruncate(fd.get(), 0) != 0) return FromErrno(errno, true);
    } else {
      if (Outcome room = RoomForEntry(target.root.get(), drive, where.dirRel, false); Failed(room)) return room;
      std::string leaf;
      Fd parent;
      if (Outcome opened = OpenParentForChange(target.root.get(), where.Rel(), parent, leaf); Failed(opened))
        return opened;
      // O_EXCL and O_NOFOLLOW make the call fail if the name has appeared since the lookup, even
      // as a link, instead of opening something unexpected. openat gives -1 and sets errno, unlike
      // OpenBeneath with its negated errno.
      fd = openat(parent.get(), leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
      if (fd.get() < 0) return FromErrno(errno, true, true);
      CachedView(drive, where.dirRel).Add(leaf);
    }
    const std::uint8_t wanted = attributes | kAttrArchive;
    // Applied after the open, so a file created read-only can still be written through this
    // handle; the host checks the permission bits only when a file is opened.
    if (Outcome applied = ApplyAttributes(fd.get(), wanted, where.leafHost, false); Failed(applied)) {
      if (applied.critical >= 0) return applied;  // attributes the host cannot keep do not undo the file
    }
    const int newHandle = NewHandle(OpenFile{fd.get(), drive, true, true});
    if (newHandle < 0) return Fail(kTooManyOpenFiles);
    fd.release();
    handle = newHandle;
    return Ok();
  });
}

int Close(int handle) {
  OpenFile* file = FileOf(handle);
  if (!file) return Finish(kInvalidHandle);
  const int fd = file->fd;
  // The slot is freed before the host closes the descriptor, so the handle is gone even when close
  // fails. Linux releases the number in that case too, and a second close could hit another file.
  file->fd = -1;
  // EIO can be the first news of data that did not reach the disk, so it is reported as a write
  // fault; other failures of close are ignored.
  if (close(fd) != 0 && errno == EIO) return Finish(kWriteFault);
  return kOk;
}

int Read(int handle, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  OpenFile* file = FileOf(handle);
  if (!file) return Finish(kInvalidHandle);
  if (!file->canRead) return Finish(kAccessDenied);
  const int fd = file->fd;
  return Guarded(file->drive, [&]() -> Outcome {
    // got lives outside the attempt, so a retry goes on after the bytes already read. The loop
    // joins short host reads; the end of the file is a success with got below count.
    while (got < count) {
      const ssize_t n = read(fd, static_cast<char*>(buffer) + got, count - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        return FromErrno(errno, false);
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return Ok();
  });
}

namespace {

// How many of count bytes at the file's position still fit on a drive of fixed capacity.
Outcome RoomForWrite(int drive, int fd, std::size_t count, std::size_t& allowed) {
  allowed = count;
  const DiskFormat* format = MediumFormat(drive);
  if (!format) return Ok();
  struct stat info;
  if (fstat(fd, &info) != 0) return FromErrno(errno, true);
  const off_t position = lseek(fd, 0, SEEK_CUR);
  if (position < 0) return FromErrno(errno, true);
  const auto size = static_cast<std::uint64_t>(info.st_size);
  const auto at = static_cast<std::uint64_t>(position);
  const std::uint64_t have = FileClusters(size, *format);
  // Taking the larger of size and end means that overwriting inside the file needs no new
  // clusters, while a position past the end counts the gap as well.
  const std::uint64_t need = FileClusters(std::max(size, at + count), *format);
  if (need <= have) return Ok();  // within the file's own clusters: the disk need not be measured
  Fd root;
  if (Outcome opened = OpenRoot(drive, root); Failed(opened)) return opened;
  const DiskUsage usage = MeasureUsage(root.get(), *format);
  const std::uint64_t freeClusters = usage.usedClusters >= format->dataClusters ? 0 : format->dataClusters - usage.usedClusters;
  if (need - have <= freeClusters) return Ok();
  // With clusters of 1024 bytes, have 2, need 5 and one free, the file may reach 3 * 1024 = 3072
  // bytes. A write at position 1500 is then cut to 1572 bytes; at 3072 or beyond it gets 0.
  const std::uint64_t limit = (have + freeClusters) * format->ClusterBytes();
  allowed = limit > at ? static_cast<std::size_t>(std::min<std::uint64_t>(count, limit - at)) : 0;
  return Ok();
}

}  // namespace

int Write(int handle, const void* buffer, std::size_t count, std::size_t& written) {
  written = 0;
  OpenFile* file = FileOf(handle);
  if (!file) return Finish(kInvalidHandle);
  if (!file->canWrite) return Finish(kAccessDenied);
  const int fd = file->fd;
  const int drive = file->drive;
  return Guarded(drive, [&]() -> Outcome {
    if (Outcome protect = WriteProtectCheck(drive); Failed(protect)) return protect;
    if (count == 0) {  // a write of nothing sets the file's length to the position
      // At position 100 a file of 300 bytes is cut to 100; at 500 it is extended to 500.
      const off_t position = lseek(fd, 0, SEEK_CUR);
      if (position < 0 || ftruncate(fd, position) != 0) return FromErrno(errno, true);
      return Ok();
    }
    std::size_t allowed = 0;
    // Only the remainder is measured, because after a retry the file position already stands
    // behind the bytes written. A write cut to fit is still a success, and the caller recognizes a
    // full disk by written being below count.
    if (Outcome room = RoomForWrite(drive, fd, count - written, allowed); Failed(room)) return room;
    const std::size_t goal = written + allowed;
    while (written < goal) {
      const ssize_t n = write(fd, static_cast<const char*>(buffer) + written, goal - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) return Ok();  // a full disk: a short write
        return FromErrno(errno, true);
      }
      written += static_cast<std::size_t>(n);
    }
    return Ok();
  });
}

namespace {

constexpr std::size_t kCopyRangeStep = std::size_t{1} << 30;  // one host call moves at most this
constexpr std::size_t kCopyBufferSize = std::size_t{1} << 20;

int CopyThroughMemory(int from, int to, std::uint64_t count, std::uint64_t& copied, bool& sourceEnded) {
  // Allocated on the first copy and kept for later ones. It is shared, so two copies must not be
  // under way at the same time.
  static std::vector<char> buffer(kCopyBufferSize);
  while (copied < count) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count - copied, buffer.size()));
    std::size_t got = 0, written = 0;
    // Read and Write do their own guarding, each with the drive of its own handle, so the
    // critical-error handler is told the right drive. They have also recorded the error that is
    // returned here.
    if (const int error = Read(from, buffer.data(), want, got)) return error;
    if (got == 0) {
      sourceEnded = true;
      return kOk;
    }
    if (const int error = Write(to, buffer.data(), got, written)) return error;
    copied += written;
    if (written < got) return kOk;  // the disk is full
  }
  return kOk;
}

}  // namespace

int CopyBetween(int from, int to, std::uint64_t count, std::uint64_t& copied, bool& sourceEnded) {
  copied = 0;
  sourceEnded = false;
  OpenFile* in = FileOf(from);
  OpenFile* out = FileOf(to);
  if (!in || !out) return Finish(kInvalidHandle);
  if (!in->canRead || !out->canWrite) return Finish(kAccessDenied);
  // A drive of fixed capacity counts every write against its clusters: through memory.
  if (MediumFormat(out->drive)) return CopyThroughMemory(from, to, count, copied, sourceEnded);
  // Copied out of the table, so the loop does not depend on the two pointers into it staying good.
  const int inFd = in->fd, outFd = out->fd, drive = out->drive;
  bool throughMemory = false;
  const int result = Guarded(drive, [&]() -> Outcome {
    if (Outcome protect = WriteProtectCheck(drive); Failed(protect)) return protect;
    while (copied < count) {
      const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(count - copied, kCopyRangeStep));
      // Null offsets make the host use and advance the positions of both files, so a retry or the
      // path through memory goes on exactly where this stopped.
      const ssize_t n = copy_file_range(inFd, nullptr, outFd, nullptr, step, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) return Ok();  // a full disk
      // Anything else goes on through memory, where a read and a write tell apart what
      // failed (a read fault is not a write fault) and where the end of the source is
      // what a read finds: copy_file_range answers 0 also for files whose size the host
      // does not know (virtual and some network files), or refuses pairs it cannot copy.
      if (n <= 0) {
        throughMemory = true;
        return Ok();
      }
      copied += static_cast<std::uint64_t>(n);
    }
    return Ok();
  });
  if (result != kOk || !throughMemory) return result;
  std::uint64_t rest = 0;
  // CopyThroughMemory counts towards its own goal from zero, so it gets the remaining length and a
  // separate counter, which is added afterwards. sourceEnded is set on this path only.
  const int error = CopyThroughMemory(from, to, count - copied, rest, sourceEnded);
  copied += rest;
  return error;
}

int Seek(int handle, std::int64_t offset, int whence, std::int64_t& position) {
  OpenFile* file = FileOf(handle);
  if (!file) return Finish(kInvalidHandle);
  // The DOS codes 0, 1 and 2 for start, position and end are the indexes here, so the range check
  // must come before the table is used.
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (whence < 0 || whence > 2) return Finish(kInvalidFunction);
  const off_t at = lseek(file->fd, static_cast<off_t>(offset), kWhence[whence]);
  // EINVAL is the host's answer to a position before the start of the file. A position past the
  // end is allowed and changes nothing until something is written.
  if (at < 0) return Finish(errno == EINVAL ? kInvalidFunction : DosErrorFromErrno(errno));
  position = at;
  return kOk;
}

int GetFileDateTime(int handle, std::uint16_t& date, std::uint16_t& time) {
  OpenFile* file = FileOf(handle);
  if (!file) return Finish(kInvalidHandle);
  struct stat info;
  if (fstat(file->fd, &info) != 0) return Finish(DosErrorFromErrno(errno));
  ToDosDateTime(info.st_mtim.tv_sec, date, time);
  return kOk;
}

int SetFileDateTime(int handle, std::uint16_t date, std::uint16_t time) {
  OpenFile* file = FileOf(handle);
  if (!file) return Finish(kInvalidHandle);
  std::time_t when = 0;
  // Converted before the drive is touched, so a date that does not exist fails without calling the
  // critical-error handler.
  if (!FromDosDateTime(date, time, when)) return Finish(kInvalidFunction);
  const int fd = file->fd;
  return Guarded(file->drive, [&]() -> Outcome {
    if (Outcome protect = WriteProtectCheck(file->drive); Failed(protect)) return protect;
    timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time alone; only the modification time, the one GetFileDateTime reads, is
    // set.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = when;
    times[1].tv_nsec = 0;
    if (futimens(fd, times) != 0) return FromErrno(errno, true);
    return Ok();
  });
}

bool GetDiskFigures(int drive, DiskFigures& figures) {
  const int index = drive == 0 ? CurrentDriveIndex() : drive - 1;
  if (!DriveAt(index).mapped) {
    // Called only to record the error, since this function answers with a bool.
    Finish(kInvalidDrive);
    return false;
  }
  const int result = Guarded(index, [&]() -> Outcome {
    Fd root;
    if (Outcome opened = OpenRoot(index, root); Failed(opened)) return opened;
    figures.bytesPerSector = kSectorBytes;
    if (const DiskFormat* format = MediumFormatAt(root.get(), index)) {
      const DiskUsage usage = MeasureUsage(root.get(), *format);
      figures.sectorsPerCluster = static_cast<std::uint16_t>(format->sectorsPerCluster);
      figures.totalClusters = static_cast<std::uint16_t>(format->dataClusters);
      // The host directory may hold more than the format has room for; the subtraction would then
      // wrap to a huge number, so it reports 0.
      figures.freeClusters = static_cast<std::uint16_t>(
          usage.usedClusters >= format->dataClusters ? 0 : format->dataClusters - usage.usedClusters);
      return Ok();
    }
    struct statvfs info;
    // Reopened through root, so the figures belong to the directory already opened and not to a
    // path looked up again.
    Fd dir(openat(root.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || fstatvfs(dir.get(), &info) != 0) return FromErrno(errno, false);
    // Block counts are in units of f_frsize, and the 64-bit factor keeps large disks from
    // overflowing. f_bavail is what ordinary users may fill, without the blocks kept back for the
    // superuser.
    const HostFigures host = HostDiskFigures(std::uint64_t{info.f_blocks} * info.f_frsize,
                                             std::uint64_t{info.f_bavail} * info.f_frsize);
    figures.sectorsPerCluster = static_cast<std::uint16_t>(host.sectorsPerCluster);
    figures.totalClusters = static_cast<std::uint16_t>(host.totalClusters);
    figures.freeClusters = static_cast<std::uint16_t>(host.freeClusters);
    return Ok();
  });
  return result == kOk;
}

bool GetBreakChecking() { return K().breakChecking; }
void SetBreakChecking(bool on) { K().breakChecking = on; }

int LastError() { return K().lastError; }

int ResolveHostPath(const std::string& dosPath, std::string& hostPath, bool& exists) {
  int drive = 0;
  std::string rest;
  exists = false;
  // The error is returned without Finish, and no critical-error handler is asked: this lookup
  // leaves the last error that programs see untouched.
  if (const int error = SplitDrive(dosPath, drive, rest)) return error;
  Target target;
  const Outcome located = Locate(drive, rest, target);
  if (located.critical >= 0) return kWriteProtected + located.critical;
  if (located.error) return located.error;
  if (!target.where.leafValid) return kPathNotFound;
  const std::string rel = target.where.Rel();
  hostPath = DriveAt(drive).directory;
  if (!rel.empty()) hostPath += "/" + rel;
  // A missing last part is a success with exists false; hostPath then holds the name such a file
  // would get. A missing directory on the way is an error.
  exists = target.where.exists;
  return kOk;
}

int ToHostPath(const std::string& dosPath, std::string& hostPath) {
  bool exists = false;
  return ResolveHostPath(dosPath, hostPath, exists);
}

int FromHostPath(const std::string& hostPath, std::string& dosPath) {
  // Resolves links and dots, so that comparing text below is meaningful. The path must exist, and
  // the buffer belongs to this function until free.
  char* real = realpath(hostPath.c_str(), nullptr);
  if (!real) return DosErrorFromErrno(errno, true);
  const std::string target(real);
  free(real);
  int best = -1;
  std::string bestRoot;
  for (int d = 0; d < kDriveLetters; ++d) {
    const Drive& drive = DriveAt(d);
    if (!drive.mapped) continue;
    char* rootReal = realpath(drive.directory.c_str(), nullptr);
    if (!rootReal) continue;
    std::string root(rootReal);
    free(rootReal);
    const bool inside = target == root || root == "/" ||
                        (target.size() > root.size() && target.compare(0, root.size(), root) == 0 &&
                         target[root.size()] == '/');
    // The deepest directory wins: with C: on /dos and D: on /dos/games, the file /dos/games/x
    // belongs to D:. The slash test keeps /dosx out of /dos, and of equal directories the first
    // letter is kept.
    if (inside && (best < 0 || root.size() > bestRoot.size())) {
      best = d;
      bestRoot = root;
    }
  }
  if (best < 0) return kPathNotFound;
  Fd root;
  if (Failed(OpenRoot(best, root))) return kNotReady;
  std::string rel, dos;
  // What follows the drive's directory and its slash. The min covers a target that is the
  // directory itself: its tail is empty, the loop does not run and the result is like "C:\".
  const std::string tail = bestRoot == "/" ? target.substr(1) : target.substr(std::min(target.size(), bestRoot.size() + 1));
  std::size_t start = 0;
  while (start < tail.size()) {
    std::size_t slash = tail.find('/', start);
    if (slash == std::string::npos) slash = tail.size();
    const std::string host = tail.substr(start, slash - start);
    start = slash + 1;
    DirectoryView& view = CachedView(best, rel);
    // Short names belong to a directory's table, so each level is read before its part is looked
    // up. rel gathers host names for the next read while dos gathers the short names for the
    // answer.
    if (Failed(RefreshView(root.get(), best, rel))) return kPathNotFound;
    const auto* entry = view.FindHost(host);
    // An entry that exists on the host but is not shown on the drive has no short name, so the
    // path cannot be expressed.
    if (!entry) return kPathNotFound;
    dos = JoinDos(dos, entry->shortName);
    rel = JoinHost(rel, host);
  }
  dosPath = std::string(1, static_cast<char>('A' + best)) + ":\\" + dos;
  return kOk;
}

}  // namespace platform::kernel
