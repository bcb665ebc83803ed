#pragma once
// What is in a drive: the one interface through which the kernel's requests reach a disk,
// whatever kind of drive holds it (a host directory today; a diskette image beside it).
//
// The kernel does everything DOS does above the disk, once for every kind: it splits the
// drive off a path, starts relative paths at the drive's current directory, keeps ".." at
// the root, checks the 8.3 form of every name, keeps the handles and the searches (and
// their wildcard matching), refuses what DOS refuses (deleting a read-only file, opening a
// directory, a rename onto an existing name, ...), runs the critical-error handler's retry
// loop and keeps LastError. A medium only does what the request says, on its disk, and
// answers one DOS error code (DosCodes.h; 19-31 and 34 for a device condition).
//
// Paths reach a medium as a DosPath: the 8.3 names (valid, in capitals) from the root down,
// no drive, no "." or ".."; the root is the empty path. Every request on paths runs
// between BeginRequest and EndRequest; a medium may hold what it opened for the request
// (a directory, a lock) in between. The kernel asks first (Look) and only then changes:
// MakeDirectory is asked for a name that does not exist, Delete for an existing file that
// is not read-only, and so on, as each call says.
//
// Adding a kind of drive: implement DriveMedium and OpenedFile for it (in a folder of its
// own under drives/), give DriveMap a kind for it and make its medium there. The kernel's
// requests stay as they are.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives/DiskCapacity.h"
#include "platform/drives/DosCodes.h"

namespace platform::drives {
struct TrashReport;
}

namespace platform::drives {

using DosPath = std::vector<std::string>;

// How one entry looks to DOS.
struct EntryInfo {
  std::uint8_t attributes = 0;
  std::uint16_t date = 0;  // DOS packed date and time of the last write
  std::uint16_t time = 0;
  std::uint32_t size = 0;  // held at 2,147,483,647 where the file is larger
  bool directory = false;
};

inline constexpr std::uint32_t kLargestShownSize = 2147483647u;

struct ListedEntry {
  std::string name;  // the 8.3 name
  EntryInfo info;
};

// Which entries a listing wants, by 8.3 name: a medium asks before it looks further at an
// entry, so that a search for a few names in a large directory costs only those.
using NameFilter = std::function<bool(std::string_view name)>;

// Allocation figures of a disk, 512-byte sectors.
struct DiskFigures {
  std::uint16_t sectorsPerCluster = 0;
  std::uint16_t freeClusters = 0;
  std::uint16_t bytesPerSector = 0;
  std::uint16_t totalClusters = 0;
};

// Which file a path names, to tell whether two paths name the same one: equal when space
// and both numbers are equal (a host file: its device and inode).
struct FileIdentity {
  std::string space;
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  bool operator==(const FileIdentity&) const = default;
};

enum class Whence { kStart = 0, kCurrent = 1, kEnd = 2 };

// A file opened on a medium. It has its own position; it stays usable when its drive's
// medium is changed (it keeps what it needs of its own medium), until Close.
class OpenedFile {
 public:
  virtual ~OpenedFile() = default;
  // Up to count bytes from the position; fewer at the end of the file.
  virtual int Read(void* buffer, std::size_t count, std::size_t& got) = 0;
  // count bytes at the position. A full disk is a short write: kOk with written < count.
  virtual int Write(const void* buffer, std::size_t count, std::size_t& written) = 0;
  // Sets the file's length to the position; a length past the end is growth, as far as
  // the disk has room.
  virtual int Truncate() = 0;
  // kInvalidFunction for a position before the start.
  virtual int Seek(std::int64_t offset, Whence whence, std::int64_t& position) = 0;
  virtual int GetDateTime(std::uint16_t& date, std::uint16_t& time) = 0;
  // date and time are valid DOS fields (the kernel checks them).
  virtual int SetDateTime(std::uint16_t date, std::uint16_t time) = 0;
  // The error a host reports on closing (a write fault), or kOk. Called once.
  virtual int Close() = 0;

  // The host's permission bits of the file (read, write, execute for owner, group and
  // others: 0777 at most), for a kind whose files have them; false for one that has none
  // (a FAT image). SetPermissions sets them (kInvalidFunction for a kind without).
  virtual bool Permissions(std::uint32_t& /*bits*/) const { return false; }
  virtual int SetPermissions(std::uint32_t /*bits*/) { return kInvalidFunction; }
  // The date, time and permission bits (as GetDateTime and Permissions answer them) of
  // the file as it was opened, where the open looked at it; else as they are now.
  virtual int AtOpen(std::uint16_t& date, std::uint16_t& time, bool& hasPermissions, std::uint32_t& bits) {
    hasPermissions = Permissions(bits);
    return GetDateTime(date, time);
  }

  // A copy from source into this file that never passes through the kernel's memory,
  // where both are of a kind that can (the host's copy_file_range). CopyFrom moves up to
  // count bytes from source's position to this file's; finished false asks the kernel to
  // go on through memory (with a read and a write) from where it stopped; copied < count
  // with finished is a full disk.
  virtual bool CanCopyFrom(const OpenedFile& /*source*/) const { return false; }
  virtual int CopyFrom(OpenedFile& /*source*/, std::uint64_t /*count*/, std::uint64_t& copied, bool& finished) {
    copied = 0;
    finished = false;
    return kOk;
  }
};

class DriveMedium {
 public:
  virtual ~DriveMedium() = default;

  // Brackets every request on paths (a retry brackets again). BeginRequest answers kOk,
  // or the device condition that keeps the disk from being read (not ready: no diskette,
  // a missing directory); EndRequest follows only a BeginRequest that answered kOk.
  virtual int BeginRequest() = 0;
  virtual void EndRequest() = 0;
  // A write-protected disk: the kernel refuses every change with a device condition.
  virtual bool WriteProtected() const = 0;
  // Lets go of what the medium keeps of directories it has read (a host directory's 8.3
  // tables), to be read again when next needed; outside a request.
  virtual void ForgetDirectories() {}
  // While held, what a request opens of the disk itself (a host directory's root) stays
  // open for the next request, for a walk that makes one request after another; let go
  // when released. Outside a request.
  virtual void HoldBetweenRequests(bool /*hold*/) {}
  // While on, each Walk keeps only what the medium knows of the directory it reads and of
  // those above it (a host directory's 8.3 tables), for a walk that goes depth first and
  // never comes back to a directory it has left. Outside a request.
  virtual void KeepWalkPathOnly(bool /*on*/) {}

  // The entry a path names (the root answers the directory bit). kFileNotFound when the
  // directories on the way exist but the last name does not, kPathNotFound when one on
  // the way is missing or is not a directory.
  virtual int Look(const DosPath& path, EntryInfo& info) = 0;
  // The same look for an open, which asks only whether the entry is there, a directory or
  // read-only: the hidden, system and archive bits may be only what the disk shows at once
  // (a host directory leaves out what user.DOSATTRIB adds). By default a Look.
  virtual int LookToOpen(const DosPath& path, EntryInfo& info) { return Look(path, info); }
  // The entries of a directory that wanted lets through, in the directory's own order; a
  // subdirectory answers "." and ".." first. Nothing is filtered by attributes.
  virtual int List(const DosPath& directory, const NameFilter& wanted, std::vector<ListedEntry>& entries) = 0;
  // One read of a directory for a walk over the whole disk: the 8.3 names of its
  // subdirectories ("." and ".." left out), and the files wanted lets through, in the
  // directory's order, whose attributes may be only what the disk shows at once (a host
  // directory leaves out what user.DOSATTRIB adds). kPathNotFound (or kFileNotFound) when
  // the path is no directory: the kernel asks nothing before a walk. By default a List.
  virtual int Walk(const DosPath& directory, const NameFilter& wanted, std::vector<std::string>& subdirectories,
                   std::vector<ListedEntry>& files);
  // The volume label in 8.3 form (a dot after the eighth character), "" when there is none.
  virtual int VolumeLabel(std::string& label) {
    label.clear();
    return kOk;
  }
  // The volume serial number of the boot sector's extended fields; has is false where the
  // disk keeps none (a host directory, a DOS 3 diskette).
  virtual int VolumeSerial(std::uint32_t& serial, bool& has) {
    serial = 0;
    has = false;
    return kOk;
  }

  // The requests that change the disk, each asked only where DOS allows it (the kernel
  // has checked the drive is not write-protected and the entry's state, as said). A full
  // disk or root directory answers kAccessDenied.
  virtual int MakeDirectory(const DosPath& path) = 0;  // path does not exist
  // An existing directory, not the root, not read-only; kAccessDenied when not empty.
  virtual int RemoveDirectory(const DosPath& path) = 0;
  // from exists and is not the root; to does not exist, and a directory stays in its own
  // directory. The entry keeps its attributes and date.
  virtual int Rename(const DosPath& from, const DosPath& to) = 0;
  virtual int Delete(const DosPath& path) = 0;  // an existing file, not read-only
  // from and to are existing files of one directory, to not read-only: from takes to's
  // name and to goes. By default Delete, then Rename; a kind that can do it in one step
  // (a host rename) does, so that a stop between leaves no name without its file.
  virtual int Replace(const DosPath& from, const DosPath& to) {
    if (const int error = Delete(to)) return error;
    return Rename(from, to);
  }
  // Whether Replace is one step on this disk (no moment without the name's file).
  virtual bool ReplacesInOneStep() const { return false; }
  // A temporary file in flight, on a disk that other programs may sweep of temporaries
  // left by a stop: CreateTemporary is Create, and the file is marked in use (a host lock:
  // on the file itself, or for an image on the image file) until it is renamed or deleted,
  // or this program ends; an existing file another program has marked is refused
  // (kAccessDenied). DeleteTemporary deletes an existing file unless another program has
  // it marked (kAccessDenied), and RenameTemporary renames one on the same terms (a stop's
  // complete copy taking its name). By default Create, Delete and Rename, unmarked.
  virtual int CreateTemporary(const DosPath& path, std::uint8_t attributes, std::unique_ptr<OpenedFile>& file) {
    return Create(path, attributes, file);
  }
  virtual int DeleteTemporary(const DosPath& path) { return Delete(path); }
  virtual int RenameTemporary(const DosPath& from, const DosPath& to) { return Rename(from, to); }
  // A new file without a name until it is whole, for a copy to a name that does not exist
  // yet. MakesUnnamed (outside a request, with no look at the disk) tells whether the disk
  // may make them at all: not an image, nor a drive of fixed capacity, whose clusters are
  // counted by the names its directories hold. CreateUnnamed makes one in the directory of
  // path (whose last name does not exist), open for reading and writing, and a stop before
  // NameUnnamed leaves nothing of it behind; kInvalidFunction where the host makes none
  // there after all (a file system without them, a disk whose record names a capacity):
  // the caller writes a temporary instead. NameUnnamed gives that file (from CreateUnnamed
  // on this medium) path's name, kFileExists when the name appeared meanwhile (nothing is
  // replaced).
  virtual bool MakesUnnamed() { return false; }
  virtual int CreateUnnamed(const DosPath& /*path*/, std::uint8_t /*attributes*/,
                            std::unique_ptr<OpenedFile>& /*file*/) {
    return kInvalidFunction;
  }
  virtual int NameUnnamed(OpenedFile& /*file*/, const DosPath& /*path*/) { return kInvalidFunction; }
  // An existing entry (current: what Look answered); attributes without the volume and
  // directory bits. kAccessDenied for bits the medium cannot keep.
  virtual int SetAttributes(const DosPath& path, const EntryInfo& current, std::uint8_t attributes) = 0;
  // An existing directory (the root too); date and time are valid DOS fields.
  virtual int SetDirectoryDateTime(const DosPath& path, std::uint16_t date, std::uint16_t time) = 0;

  // An existing file, not a directory (and not read-only when writing).
  virtual int Open(const DosPath& path, bool reading, bool writing, std::unique_ptr<OpenedFile>& file) = 0;
  // A new file, or an existing one (not a directory, not read-only) emptied, opened for
  // reading and writing; attributes have the archive bit and neither volume nor directory.
  virtual int Create(const DosPath& path, std::uint8_t attributes, std::unique_ptr<OpenedFile>& file) = 0;

  virtual int GetDiskFigures(DiskFigures& figures) = 0;
  // The diskette format of the disk, null for a disk of no fixed format (a host file
  // system's own figures). Outside a request.
  virtual const DiskFormat* Capacity() = 0;
  // Makes the disk an empty one of that format, outside a request: kNotReady, kWriteProtected,
  // or kGeneralFailure when what it held cannot be put away (report says where it went and
  // what stopped it); kInvalidFunction for a kind that cannot be formatted.
  virtual int Format(const DiskFormat& /*format*/, drives::TrashReport& /*report*/) { return kInvalidFunction; }

  // For two files to be told apart: kFileNotFound when the path names no file.
  virtual int Identify(const DosPath& path, FileIdentity& identity) = 0;
  // The space of every identity Identify answers on this medium, where it is known without
  // a look at the medium ("" where not): files of two media of different spaces are never
  // one file.
  virtual std::string IdentitySpace() const { return {}; }
  // The kind of those spaces ("host", "image"; "" where not known): spaces of two kinds
  // always differ, so two files on media of different kinds are told apart without
  // working out either space.
  virtual std::string_view IdentityKind() const { return {}; }
  // The medium itself as the host resolves it, within a request: the same for every drive
  // and every program that has it (one image under two letters), another for another one
  // (two images, or two folders, under one letter): "image:" and the image's real path and
  // its volume's offset, "folder:" and the root's device and inode. kInvalidFunction where
  // the kind cannot tell.
  virtual int MediumIdentity(std::string& /*identity*/) { return kInvalidFunction; }
  // What the file's directory entry holds as it stands, where the kind has entries of its
  // own (an image: the entry's offset, name, first cluster, size, date and time), so that
  // a later file in the same place is told from it; kInvalidFunction for other kinds.
  virtual int EntryStamp(const DosPath& /*path*/, std::string& /*stamp*/) { return kInvalidFunction; }

  // Host paths, for a kind whose files are host files (others answer kInvalidFunction and
  // an empty HostDirectory). HostPath: the host path of an entry, or of the name it would
  // be created under where there is none. DosPathOf: the 8.3 path of the host path
  // tail (host names joined by "/") beneath HostDirectory.
  virtual std::string HostDirectory() const { return {}; }
  virtual int HostPath(const DosPath& /*path*/, std::string& /*hostPath*/) { return kInvalidFunction; }
  virtual int DosPathOf(const std::string& /*hostTail*/, DosPath& /*path*/) { return kInvalidFunction; }
  // An existing regular file opened for reading as a host descriptor of the caller's own
  // (close-on-exec), beneath the drive, without blocking on what is no regular file: for
  // the programs and batch files the command interpreter runs.
  virtual int OpenHostFile(const DosPath& /*path*/, int& /*fd*/) { return kInvalidFunction; }
};

inline int DriveMedium::Walk(const DosPath& directory, const NameFilter& wanted, std::vector<std::string>& subdirectories,
                             std::vector<ListedEntry>& files) {
  std::vector<ListedEntry> entries;
  const auto named = [](std::string_view name) { return name != "." && name != ".."; };
  if (const int error = List(directory, named, entries)) return error;
  for (ListedEntry& entry : entries) {
    if (entry.info.directory)
      subdirectories.push_back(std::move(entry.name));
    else if (wanted(entry.name))
      files.push_back(std::move(entry));
  }
  return kOk;
}

}  // namespace platform::drives
