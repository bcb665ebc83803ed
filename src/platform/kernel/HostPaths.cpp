// DOS paths and host paths, for the command interpreter and the host; whether two paths
// name the same file; what the records of work under way keep of a file and its medium.

#include <cstdlib>

#include "platform/drives/ErrnoToDos.h"
#include "platform/kernel/KernelInternals.h"

namespace platform::kernel {

using namespace internal;

namespace {

// Resolves symbolic links, "." and ".."; the path must exist. An empty result means failure, with
// errno saved before a later call can change it. The buffer is allocated by realpath and has to be
// freed here.
std::string RealPath(const std::string& path, int& hostErrno) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) {
    hostErrno = errno;
    return {};
  }
  std::string text(real);
  free(real);
  return text;
}

// Both paths must already be resolved. The character after the root has to be a slash, so
// "/data/ab" does not count as inside "/data/a".
bool Inside(const std::string& path, const std::string& root) {
  return path == root || root == "/" ||
         (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// Runs request(medium, where) on the medium of the drive a DOS path names, with the path
// located on it (no critical-error handler).
template <typename Request>
int OnLocatedPath(const std::string& dosPath, Request request) {
  int drive = 0;
  std::string rest;
  if (const int error = SplitDrive(dosPath, drive, rest)) return error;
  // Failures come back to the caller directly, without becoming LastError.
  return WithMedium(drive, false, [&](DriveMedium& medium) -> int {
    Located where;
    if (const int error = Locate(medium, drive, rest, where)) return error;
    return request(medium, where);
  });
}

// Which file a DOS path names, on which drive's medium.
int IdentityOf(const std::string& dosPath, drives::FileIdentity& identity) {
  return OnLocatedPath(dosPath, [&](DriveMedium& medium, const Located& where) -> int {
    if (!where.leafValid || !where.exists) return kFileNotFound;
    return medium.Identify(where.Path(), identity);
  });
}

}  // namespace

// A valid last name that does not exist still gives a host path and kOk, with exists false, so a
// caller can use the path for a file yet to be made. A missing directory on the way is an error.
int ResolveHostPath(const std::string& dosPath, std::string& hostPath, bool& exists) {
  exists = false;
  return OnLocatedPath(dosPath, [&](DriveMedium& medium, const Located& where) -> int {
    if (!where.leafValid) return kPathNotFound;
    if (const int error = medium.HostPath(where.Path(), hostPath)) return error;
    exists = where.exists;
    return kOk;
  });
}

// Builds the full path from the located names, so relative parts are gone: with GAMES as the
// current directory of C:, "C:..\DOS\A.TXT" becomes "C:\DOS\A.TXT". The last name may be missing;
// the root gives "C:\" and counts as an existing directory.
int QualifyPath(const std::string& dosPath, std::string& qualified, bool& exists, bool& directory) {
  int drive = 0;
  std::string rest;
  exists = directory = false;
  if (const int error = SplitDrive(dosPath, drive, rest)) return error;
  return WithMedium(drive, false, [&](DriveMedium& medium) -> int {
    Located where;
    if (const int error = Locate(medium, drive, rest, where)) return error;
    if (!where.leafValid) return kPathNotFound;
    qualified = std::string(1, static_cast<char>('A' + drive)) + ":\\" + where.Dos();
    exists = where.IsRoot() || where.exists;
    directory = where.IsRoot() || (where.exists && where.info.directory);
    return kOk;
  });
}

int ToHostPath(const std::string& dosPath, std::string& hostPath) {
  bool exists = false;
  return ResolveHostPath(dosPath, hostPath, exists);
}

int OpenHostFile(const std::string& dosPath, int& fd) {
  return OnLocatedPath(dosPath, [&](DriveMedium& medium, const Located& where) -> int {
    if (!where.leafValid || !where.exists) return kFileNotFound;
    return medium.OpenHostFile(where.Path(), fd);
  });
}

// Picks the mapped drive whose directory lies deepest above the file. With C: on /data and D: on
// /data/games, /data/games/a.txt belongs to D: and leaves the tail "a.txt".
int FromHostPath(const std::string& hostPath, std::string& dosPath) {
  int hostErrno = 0;
  const std::string target = RealPath(hostPath, hostErrno);
  if (target.empty()) return drives::DosErrorFromErrno(hostErrno, true);
  int best = -1;
  std::string bestRoot;
  for (int d = 0; d < drives::kDriveLetters; ++d) {
    const drives::Drive& drive = drives::DriveAt(d);
    if (!drive.mapped || !drive.medium) continue;
    const std::string directory = drive.medium->HostDirectory();
    if (directory.empty()) continue;
    int ignored = 0;
    // The drive's directory is resolved as the target was, so links in either do not spoil the
    // comparison. A directory that cannot be resolved is passed over.
    const std::string root = RealPath(directory, ignored);
    if (root.empty()) continue;
    // Only a longer root replaces the best one, so of two drives on the same directory the first
    // letter wins.
    if (Inside(target, root) && (best < 0 || root.size() > bestRoot.size())) {
      best = d;
      bestRoot = root;
    }
  }
  if (best < 0) return kPathNotFound;
  // The extra 1 skips the slash after the root. When the target is the root itself there is no
  // slash, and min keeps the start within the string, giving an empty tail.
  const std::string tail = bestRoot == "/" ? target.substr(1) : target.substr(std::min(target.size(), bestRoot.size() + 1));
  DosPath path;
  const int error = WithMedium(best, false, [&](DriveMedium& medium) { return medium.DosPathOf(tail, path); });
  if (error == kPathNotFound) return kPathNotFound;
  // Every other failure of the medium is reported as a drive that is not ready.
  if (error != kOk) return kNotReady;
  dosPath = std::string(1, static_cast<char>('A' + best)) + ":\\" + JoinDos(path);
  return kOk;
}

// Joins the identity's three parts with colons, so equal identities give equal texts. Any failure,
// a device condition included, becomes kFileNotFound.
int FileIdentityText(const std::string& path, std::string& identity) {
  drives::FileIdentity found;
  if (IdentityOf(path, found) != kOk) return kFileNotFound;
  identity = found.space + ":" + std::to_string(found.first) + ":" + std::to_string(found.second);
  return kOk;
}

int RecordPlace(const std::string& dosPath, std::string& medium, std::string& pathOnMedium) {
  return OnLocatedPath(dosPath, [&](DriveMedium& on, const Located& where) -> int {
    if (!where.leafValid) return kPathNotFound;
    std::string identity;
    if (const int error = on.MediumIdentity(identity)) return error;
    medium = identity;
    pathOnMedium = "\\" + where.Dos();
    return kOk;
  });
}

int EntryStampText(const std::string& dosPath, std::string& stamp) {
  return OnLocatedPath(dosPath, [&](DriveMedium& medium, const Located& where) -> int {
    if (!where.leafValid || !where.exists) return kFileNotFound;
    return medium.EntryStamp(where.Path(), stamp);
  });
}

namespace {

// The medium of the drive a DOS path names (null for no drive).
std::shared_ptr<DriveMedium> MediumOf(const std::string& dosPath) {
  int drive = 0;
  std::string rest;
  if (SplitDrive(dosPath, drive, rest) != kOk) return nullptr;
  return drives::DriveAt(drive).medium;
}

// Whether the media of two DOS paths' drives keep their files' identities in different
// spaces, as far as that is known without a look at either: the kinds first, which cost
// nothing, then the spaces.
bool DifferentSpaces(const std::string& a, const std::string& b) {
  const std::shared_ptr<DriveMedium> first = MediumOf(a), second = MediumOf(b);
  if (!first || !second) return false;
  const std::string_view kindOfA = first->IdentityKind(), kindOfB = second->IdentityKind();
  if (!kindOfA.empty() && !kindOfB.empty() && kindOfA != kindOfB) return true;
  const std::string spaceOfA = first->IdentitySpace(), spaceOfB = second->IdentitySpace();
  return !spaceOfA.empty() && !spaceOfB.empty() && spaceOfA != spaceOfB;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  // A host folder's file and an image's are never one: neither path needs looking up.
  if (DifferentSpaces(a, b)) return false;
  drives::FileIdentity first, second;
  return IdentityOf(a, first) == kOk && IdentityOf(b, second) == kOk && first == second;
}

}  // namespace platform::kernel
