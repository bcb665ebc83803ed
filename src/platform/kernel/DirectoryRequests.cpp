// The requests on directory entries: make and remove a directory, rename, delete,
// attributes. Each checks what DOS refuses, then leaves the change to the drive's medium.

#include "platform/kernel/KernelInternals.h"
#include "platform/kernel/TemporaryNames.h"

namespace platform::kernel {

using namespace internal;

namespace {

// The entry a request acts on: one that exists and is not the root.
int RequireNamedEntry(const Located& where) {
  // The order decides the code: a name that is invalid or missing answers 2 before the root is
  // considered, so 5 here means the root and nothing else. Delete, DeleteTemporary and
  // SetAttributes start with this check and add their own refusals after it.
  if (!where.leafValid || !where.exists) return kFileNotFound;
  if (where.IsRoot()) return kAccessDenied;
  return kOk;
}

// Keeps the current directory of a drive pointing at a renamed directory.
void FollowRename(int drive, const std::string& fromDos, const std::string& toDos) {
  const std::string& current = drives::CurrentDirectoryOf(drive);
  if (current == fromDos) {
    drives::SetCurrentDirectoryOf(drive, toDos);
  } else if (current.size() > fromDos.size() && current.compare(0, fromDos.size(), fromDos) == 0 &&
             current[fromDos.size()] == '\\') {
    // The current directory lies beneath the renamed one, so only its front part changes. With OLD
    // renamed to NEW, OLD\SUB becomes NEW plus \SUB. The backslash test in the condition keeps
    // OLDER, which merely begins with the same letters, as it is.
    drives::SetCurrentDirectoryOf(drive, toDos + current.substr(fromDos.size()));
  }
}

// Runs request(medium, drive, from, to) with both paths located on their drive's medium:
// 17 when they lie on two drives.
template <typename Request>
int OnTwoPaths(const std::string& from, const std::string& to, Request request) {
  int drive = 0, toDrive = 0;
  std::string rest, toRest;
  // Both drive parts are taken apart before a medium is asked, so a fault in either one is
  // answered ahead of 17, and request only ever sees two places on one medium.
  if (const int error = SplitDrive(from, drive, rest)) return Finish(error);
  if (const int error = SplitDrive(to, toDrive, toRest)) return Finish(error);
  if (toDrive != drive) return Finish(kNotSameDevice);
  return Guarded(drive, [&] {
    return WithMedium(drive, true, [&](DriveMedium& medium) -> int {
      // Local to the lambda, so every run of it locates both paths afresh and never works from an
      // earlier look at the disk.
      Located old, dest;
      if (const int error = Locate(medium, drive, rest, old)) return error;
      if (const int error = Locate(medium, drive, toRest, dest)) return error;
      return request(medium, drive, old, dest);
    });
  });
}

}  // namespace

int MakeDirectory(const std::string& path) {
  return OnPath(path, true, [&](DriveMedium& medium, int drive, const std::string& rest) -> int {
    Located where;
    if (const int error = Locate(medium, drive, rest, where)) return error;
    if (!where.leafValid) return kPathNotFound;
    if (where.IsRoot() || where.exists) return kAccessDenied;
    return medium.MakeDirectory(where.Path());
  });
}

int RemoveDirectory(const std::string& path) {
  return OnPath(path, true, [&](DriveMedium& medium, int drive, const std::string& rest) -> int {
    Located where;
    if (const int error = Locate(medium, drive, rest, where)) return error;
    if (!where.leafValid || !where.exists) return kPathNotFound;
    if (where.IsRoot()) return kAccessDenied;
    // Compared with the current directory of the path's own drive, which need not be the current
    // drive. Only an exact match is caught here; whether the directory is empty is left to the
    // medium.
    if (where.Dos() == drives::CurrentDirectoryOf(drive)) return kCurrentDirectory;
    if (!where.info.directory) return kPathNotFound;
    if (where.info.attributes & kAttrReadOnly) return kAccessDenied;
    return medium.RemoveDirectory(where.Path());
  });
}

namespace {

// A temporary (a file of the form alone) is renamed under its mark.
int RenameEntry(const std::string& from, const std::string& to, bool temporary) {
  return OnTwoPaths(from, to, [&](DriveMedium& medium, int drive, const Located& old, const Located& dest) -> int {
    if (!old.leafValid || !old.exists) return kFileNotFound;
    if (old.IsRoot()) return kAccessDenied;
    // An entry renamed to its own name is refused here as well, since the target then exists.
    if (!dest.leafValid || dest.IsRoot() || dest.exists) return kAccessDenied;  // never replaced
    if (old.info.directory && dest.dir != old.dir) return kAccessDenied;      // directories do not move
    // Only the source must have the form of a temporary name; the target may be any free valid
    // name, which is how a finished temporary gets its real one.
    if (temporary && (old.info.directory || !IsTemporaryName(old.leaf))) return kAccessDenied;
    const int error = temporary ? medium.RenameTemporary(old.Path(), dest.Path()) : medium.Rename(old.Path(), dest.Path());
    if (error != kOk) return error;
    // Done only after the medium has succeeded, so a failed rename leaves the drive's current
    // directory untouched. A file is never a current directory and needs no such step.
    if (old.info.directory) FollowRename(drive, old.Dos(), dest.Dos());
    return kOk;
  });
}

}  // namespace

int Rename(const std::string& from, const std::string& to) { return RenameEntry(from, to, false); }

int RenameTemporary(const std::string& from, const std::string& to) { return RenameEntry(from, to, true); }

int ReplaceFile(const std::string& from, const std::string& to) {
  return OnTwoPaths(from, to, [&](DriveMedium& medium, int, const Located& old, const Located& dest) -> int {
    if (!old.leafValid || !old.exists) return kFileNotFound;
    if (old.IsRoot() || old.info.directory) return kAccessDenied;
    // The reverse of RenameEntry: here the target has to exist already, and has to be a file.
    if (!dest.leafValid || !dest.exists || dest.IsRoot() || dest.info.directory) return kAccessDenied;
    if ((dest.info.attributes & kAttrReadOnly) || dest.dir != old.dir) return kAccessDenied;
    // Two spellings can locate the same entry; replacing a file by itself is refused before the
    // medium is asked.
    if (old.Path() == dest.Path()) return kAccessDenied;
    return medium.Replace(old.Path(), dest.Path());
  });
}

bool ReplacesInOneStep(const std::string& path) {
  int drive = 0;
  std::string rest;
  if (SplitDrive(path, drive, rest) != kOk) return false;
  // The copied shared_ptr keeps the medium alive for the call below. Only the drive part of the
  // path counts: whether the rest names anything is not looked at.
  const std::shared_ptr<DriveMedium> medium = drives::DriveAt(drive).medium;
  return medium && medium->ReplacesInOneStep();
}

int Delete(const std::string& path) {
  return OnPath(path, true, [&](DriveMedium& medium, int drive, const std::string& rest) -> int {
    Located where;
    if (const int error = Locate(medium, drive, rest, where)) return error;
    if (const int error = RequireNamedEntry(where)) return error;
    if (where.info.directory || (where.info.attributes & kAttrReadOnly)) return kAccessDenied;
    return medium.Delete(where.Path());
  });
}

int DeleteTemporary(const std::string& path) {
  return OnPath(path, true, [&](DriveMedium& medium, int drive, const std::string& rest) -> int {
    Located where;
    if (const int error = Locate(medium, drive, rest, where)) return error;
    if (const int error = RequireNamedEntry(where)) return error;
    // The name is checked as located on the medium, so this call cannot remove an ordinary file,
    // whatever path it is given.
    if (!IsTemporaryName(where.leaf) || where.info.directory || (where.info.attributes & kAttrReadOnly))
      return kAccessDenied;
    return medium.DeleteTemporary(where.Path());
  });
}

int GetAttributes(const std::string& path, std::uint8_t& attributes) {
  return OnPath(path, false, [&](DriveMedium& medium, int drive, const std::string& rest) -> int {
    Located where;
    if (const int error = Locate(medium, drive, rest, where)) return error;
    if (!where.leafValid || !where.exists) return kFileNotFound;
    // The root's attributes are answered without reading where.info. The caller's variable is
    // written only on success.
    attributes = where.IsRoot() ? kAttrDirectory : where.info.attributes;
    return kOk;
  });
}

int SetAttributes(const std::string& path, std::uint8_t attributes) {
  return OnPath(path, true, [&](DriveMedium& medium, int drive, const std::string& rest) -> int {
    Located where;
    if (const int error = Locate(medium, drive, rest, where)) return error;
    if (const int error = RequireNamedEntry(where)) return error;
    if (attributes & kAttrVolume) return kAccessDenied;
    // The directory bit is accepted on a directory, so that a value from GetAttributes can be
    // changed and handed back. It is then masked off, as it is no attribute to set: 0x11
    // (directory and read-only) reaches the medium as 0x01.
    if ((attributes & kAttrDirectory) && !where.info.directory) return kAccessDenied;
    return medium.SetAttributes(where.Path(), where.info, attributes & ~kAttrDirectory);
  });
}

}  // namespace platform::kernel
