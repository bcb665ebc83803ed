#pragma once
// The DOS kernel calls the module makes. Every call answers with a DOS error code
// (0 = success). Paths are DOS paths in code page 437: an optional drive letter and colon,
// backslashes (or "/"), 8.3 names; relative paths start from the current directory of
// their drive, and ".." at a root stays there. Device conditions (a drive that is not
// ready, a write-protected disk, a read or write fault) first go to the installed
// critical-error handler, as interrupt 24h does; Retry repeats the request, any other
// answer (or no handler) fails it with the matching code (19 + critical code).
//
// The requests reach a disk through the drive interface (drives/DriveMedium.h): what a
// drive holds, a host directory today (drives/HostDirectoryMedium.h says how one maps to
// DOS: missing directory = not ready, ro or EROFS = write-protected, EIO = read or write
// fault, names through the 8.3 view, links only beneath the directory). The kernel itself
// does, for every kind of drive alike: the drive and the current directory of a path, the
// 8.3 check of each name (a name that is not valid 8.3 - too long, characters DOS does not
// allow, wildcards - is not found (2), or refused with 3 where it would be created); what
// DOS refuses, before a medium is asked (no open for writing, create over or delete of a
// read-only file, no removal of a read-only directory or of the current one, no rename
// onto an existing entry, no directory moving to another directory); the handles, the
// searches with their wildcard and attribute matching (Wildcard.h), the critical-error
// loop and LastError. The sources follow these sections: Paths, DirectoryRequests,
// Searches, Handles, DiskFigures, HostPaths, KernelState (KernelInternals.h holds what
// they share).
//
// A new drive map (drives/DriveMap.h) closes every handle and ends every search; a drive
// whose medium changes (a diskette taken out and another put in) loses its searches and
// its current directory, as on a disk change, while files open on the old medium stay
// usable. A kind of drive is added in drives/ alone (DriveMedium.h says how).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/drives/DosCodes.h"
#include "platform/drives/DriveMedium.h"

namespace platform::kernel {

// The codes and bits every kind of drive shares (DosCodes.h), as the kernel's own.
using drives::kDriveLetters;
using drives::DriveName;
using drives::Error;
using drives::kOk;
using drives::kInvalidFunction;
using drives::kFileNotFound;
using drives::kPathNotFound;
using drives::kTooManyOpenFiles;
using drives::kAccessDenied;
using drives::kInvalidHandle;
using drives::kInvalidDrive;
using drives::kCurrentDirectory;
using drives::kNotSameDevice;
using drives::kNoMoreFiles;
using drives::kWriteProtected;
using drives::kNotReady;
using drives::kSectorNotFound;
using drives::kWriteFault;
using drives::kReadFault;
using drives::kGeneralFailure;
using drives::kInvalidDiskChange;
using drives::kFileExists;
using drives::CriticalCode;
using drives::kCriticalWriteProtected;
using drives::kCriticalNotReady;
using drives::kCriticalSectorNotFound;
using drives::kCriticalWriteFault;
using drives::kCriticalReadFault;
using drives::kCriticalGeneralFailure;
using drives::kCriticalInvalidDiskChange;
using drives::kAttrReadOnly;
using drives::kAttrHidden;
using drives::kAttrSystem;
using drives::kAttrVolume;
using drives::kAttrDirectory;
using drives::kAttrArchive;
using drives::DiskFigures;

enum class CriticalAction { kIgnore = 0, kRetry = 1, kAbort = 2, kFail = 3 };

// drive: 0 = A. Retry repeats the request; every other answer (Ignore too) fails it.
// Without a handler a device condition fails at once.
using CriticalHandler = CriticalAction (*)(int code, int drive);
CriticalHandler GetCriticalHandler();
void SetCriticalHandler(CriticalHandler handler);

int Version();  // major version the module sees: 5

// Drives: 0 = A for the current drive; 0 = current, 1 = A for the queries that take a drive.
int GetCurrentDrive();
// Selects a drive when it is mapped (also when it is not ready); answers the number of
// drive letters (26).
int SetCurrentDrive(int drive);
bool DriveMapped(int drive);  // 0 = A
// The current directory of a drive (0 = current, 1 = A), in 8.3 names, without drive and
// leading backslash ("" at the root); 15 for an unmapped drive.
int GetCurrentDirectory(int drive, std::string& path);

// Sets the current directory of the path's drive (not the current drive); 3 when it is
// not an existing directory.
int ChangeDirectory(const std::string& path);
// Creates the directory on the host under the name as typed, in capitals. 5 when the name
// exists or the root directory (or, on a drive of fixed capacity, the disk) is full.
int MakeDirectory(const std::string& path);
// 3 when there is no such directory, 5 when it is not empty, read-only or the root, 16
// when it is the current directory of its drive.
int RemoveDirectory(const std::string& path);
// Renames a file or a directory within its directory, or moves a file to another
// directory of the same drive (17 for another drive). 2 when the source is missing, 5
// when the target name exists (it is never replaced) or a directory would move.
int Rename(const std::string& from, const std::string& to);
// Renames a file over another file of the same directory, which goes in the same step
// where the drive can (a host directory: one rename; an image: the old entry deleted, then
// the rename): how a complete copy takes the name of the file it replaces. 2 when from is
// missing, 5 when to is not an existing file that could be deleted (missing, read-only, a
// directory) or lies in another directory.
int ReplaceFile(const std::string& from, const std::string& to);
// Whether ReplaceFile is one step on the drive of path (a host directory's rename), so
// that a stop at any moment leaves the name with the old file or the new one. False for
// a path without a mapped drive.
bool ReplacesInOneStep(const std::string& path);
// Deletes a file; 5 for a directory or a read-only file. No wildcards.
int Delete(const std::string& path);
// The attributes of a file or directory (the root answers the directory bit).
int GetAttributes(const std::string& path, std::uint8_t& attributes);
// Read-only sets or clears the owner's write bit (clearing gives it back to the owner
// only); hidden, system and archive go to the user.DOSATTRIB extended attribute. A name
// with a leading dot always stays hidden (5 when asked otherwise); 5 for the volume or
// directory bit on a file, or hidden/system where the host keeps no such attributes.
int SetAttributes(const std::string& path, std::uint8_t attributes);

// Directory search with the DOS wildcard rules and attribute mask (Wildcard.h): normal files
// always match; hidden, system and directory entries only when their bit is in the mask; a
// mask of the volume bit alone finds nothing (host drives have no label). Subdirectories
// answer "." and ".." first, as DOS does, when the mask has the directory bit. Entries come
// in the order of the directory's 8.3 table. FindFirst answers 2 when nothing matches, 3
// when the directory does not exist; FindNext answers 18 after the last entry. The search
// is read when FindFirst runs; at most 64 unfinished searches are kept.
struct FindData {
  std::uint8_t attributes = 0;
  std::uint16_t time = 0;  // DOS packed time
  std::uint16_t date = 0;  // DOS packed date
  std::uint32_t size = 0;  // 2 GiB and more shows as 2,147,483,647
  std::string name;        // the 8.3 name
  std::uint64_t search = 0;  // the search this entry belongs to (opaque)
};
int FindFirst(const std::string& pattern, std::uint8_t attributeMask, FindData& found);
int FindNext(FindData& found);

// One read of a directory for a walk over a drive (the file finder's): the 8.3 names of
// its subdirectories, and the files whose names match pattern with their size, date and
// time, hidden and system ones included, in the order of the directory's 8.3 table. Only
// the matching files are looked at one by one, and only as the host shows them (their
// attributes without what user.DOSATTRIB adds), so a walk costs about one read of each
// directory. An empty pattern matches nothing. 3 when the path is no directory.
int WalkDirectory(const std::string& path, const std::string& pattern, std::vector<std::string>& subdirectories,
                  std::vector<FindData>& matches);

// Handles. 0-4 are the standard devices (the calls below answer 6 for them); files get 5
// and up, at most 250 at once (4 beyond that).
enum OpenMode : int { kOpenRead = 0, kOpenWrite = 1, kOpenReadWrite = 2 };
// Opens an existing regular file (the sharing bits of mode are ignored). 2 when missing,
// 5 for a directory, or for writing a read-only file; write-protected on a read-only
// drive when opened for writing.
int Open(const std::string& path, int mode, int& handle);
// Creates or truncates a file with the given attributes (archive always on) and opens it
// for reading and writing. A new file is created on the host under the name as typed, in
// capitals, never through a link. 5 for a directory, a read-only file, the volume or
// directory bit, a full root directory or (fixed capacity) no cluster for a directory
// that must grow; 3 for a name that is not valid 8.3.
int Create(const std::string& path, std::uint8_t attributes, int& handle);
// For a copy to a name that does not exist yet: a new file that takes its name only once
// complete (NameUnnamed), opened for reading and writing, with the given attributes
// (archive always on); closed without a name it goes, and a stop of the program leaves
// nothing of it. made is false, with nothing done and no error, where the drive makes no
// such file (an image, a drive of fixed capacity or write-protected, a host file system
// without them) or the path is not that of a new file (the name exists, is no 8.3 name,
// its directory is missing): the caller then goes the way of Create, which meets what is
// there as it would. A device condition fails it as any request.
int CreateUnnamed(const std::string& path, std::uint8_t attributes, int& handle, bool& made);
// The file of a handle from CreateUnnamed takes the name path, of the same drive, and
// keeps it when closed; 80, nothing replaced, when the name was taken meanwhile.
int NameUnnamed(int handle, const std::string& path);
int Close(int handle);
// Reads up to count bytes; fewer at the end of the file (success with got < count).
int Read(int handle, void* buffer, std::size_t count, std::size_t& got);
// A full disk is a short write: success with written < count (also where the host file
// system is full). On a drive of fixed capacity the write stops where the disk's clusters
// run out. A count of 0 sets the file's length to the current position, as DOS does; a
// length past the end is growth like any other, and stops where the clusters run out.
// 5 for a handle opened for reading only.
int Write(int handle, const void* buffer, std::size_t count, std::size_t& written);
// Copies up to count bytes from one handle's position to the other's, inside the host
// where it can (no trip through the caller's memory), else through a buffer of the
// kernel's own; both positions move on. sourceEnded is set when the source's end was
// reached; copied < count without it is a full disk, as with a short write. The same
// checks as Read and Write (5 for a handle not open for reading or writing).
int CopyBetween(int from, int to, std::uint64_t count, std::uint64_t& copied, bool& sourceEnded);
// whence 0 start, 1 current, 2 end; positions are 64-bit. 1 for a position before the
// start or another whence.
int Seek(int handle, std::int64_t offset, int whence, std::int64_t& position);
// The last-written date and time (DOS packed, local time, held within 1980-2107).
int GetFileDateTime(int handle, std::uint16_t& date, std::uint16_t& time);
// 1 when the fields are not a date and time.
int SetFileDateTime(int handle, std::uint16_t date, std::uint16_t time);
// A file as its handle was opened, for a copy that takes its source's date and permission
// bits: the date and time as GetFileDateTime answers them and the bits as
// GetFilePermissions does (hasPermissions false where there are none), from the look the
// open took of the file where the drive took one, else from one look now.
struct FileAtOpen {
  std::uint16_t date = 0;
  std::uint16_t time = 0;
  bool hasPermissions = false;
  std::uint32_t permissions = 0;
};
int GetFileAtOpen(int handle, FileAtOpen& file);
// The host's permission bits of an open file (0777 at most); false where its kind of
// drive has none (an image) or the handle is not a file.
bool GetFilePermissions(int handle, std::uint32_t& bits);
// Gives an open file the read and execute bits of bits (a source's, for a copy that keeps
// them); its write bits stay as they are, since they are the DOS read-only attribute.
// Success, changing nothing, where the file's kind of drive has no permission bits.
int KeepPermissions(int handle, std::uint32_t bits);

// Allocation figures; false when the drive is not valid (the PC answers FFFFh) or not
// ready. 512-byte sectors; for a host file system the fewest sectors per cluster, at most
// 64, that keep the count within 65,535 clusters (so never 2 GB or more); for a drive of
// fixed capacity the format's figures, free being what its files leave (DiskCapacity.h).
bool GetDiskFigures(int drive, DiskFigures& figures);  // 0 = current, 1 = A
// The volume serial number of a drive's disk (0 = current, 1 = A), as DOS's media ID call
// answers it; has is false where the disk keeps none. 15 for an unmapped drive.
int GetVolumeSerial(int drive, std::uint32_t& serial, bool& has);

// For a run of one request after another (a program that walks a drive, the copy of many
// files): while an object of this class lives, each drive keeps what it opens of its disk
// between requests (a host directory's root) instead of opening it again for every
// request; let go at the end, so that nothing stays open on a disk the run has finished
// with.
class DrivesHeldOpen {
 public:
  DrivesHeldOpen();
  ~DrivesHeldOpen();
  DrivesHeldOpen(const DrivesHeldOpen&) = delete;
  DrivesHeldOpen& operator=(const DrivesHeldOpen&) = delete;

 private:
  std::vector<std::shared_ptr<drives::DriveMedium>> held_;
  friend class DrivesLetGo;
};

// For a wait on the user inside such a run (an error shown until a key is pressed): while
// an object of this class lives, the drives held open let go of their disks at once and
// open them for each request again, since the user may change a diskette meanwhile; they
// hold them again when it goes.
class DrivesLetGo {
 public:
  DrivesLetGo();
  ~DrivesLetGo();
  DrivesLetGo(const DrivesLetGo&) = delete;
  DrivesLetGo& operator=(const DrivesLetGo&) = delete;
};

// For a program that walks a drive depth first and never comes back to a directory it
// has left (the tree scanner, the finder): while an object of this class lives, each read of a walk
// lets go of the 8.3 tables of the directories the walk has left, and the drives keep only
// those of the directory read and of the directories above it, however large the tree.
// A table let go is read again when next needed. At the end the drives keep their tables
// as they always do.
class WalkKeepsItsPathOnly {
 public:
  WalkKeepsItsPathOnly();
  ~WalkKeepsItsPathOnly();
  WalkKeepsItsPathOnly(const WalkKeepsItsPathOnly&) = delete;
  WalkKeepsItsPathOnly& operator=(const WalkKeepsItsPathOnly&) = delete;

 private:
  std::vector<std::shared_ptr<drives::DriveMedium>> media_;
};

bool GetBreakChecking();
void SetBreakChecking(bool on);

// The code of the last failed call (the extended error, function 59h); successful calls
// leave it as it was.
int LastError();

// For the command interpreter and the host: the host path of a DOS path, through the 8.3
// view and beneath the drive's directory. Error code when it does not resolve; an existing
// entry is not required for the last part (it is then taken as typed, in capitals, and
// must be a valid 8.3 name). A drive that is not ready answers 21 without going to the
// critical-error handler; nothing here sets LastError.
int ToHostPath(const std::string& dosPath, std::string& hostPath);
// The same, telling whether the last part names an existing entry.
int ResolveHostPath(const std::string& dosPath, std::string& hostPath, bool& exists);
// For the command interpreter: the full DOS path of a path ("L:\DIR\NAME", 8.3 names in
// capitals), taken apart from its drive's current directory (".." at the root stays there);
// every directory on the way must exist, the last part need not but must be a valid 8.3
// name. exists and directory tell what the last part is (the root is an existing
// directory). No critical-error handler; nothing here sets LastError.
int QualifyPath(const std::string& dosPath, std::string& qualified, bool& exists, bool& directory);
// For the command interpreter: an existing regular file opened for reading once, beneath
// its drive (no link out of it; a FIFO, socket or device refused without blocking on it),
// as a host descriptor of the caller's own (close-on-exec), so that what was looked up is
// what is run or read. Error code as Open's (5 for what is not a regular file).
int OpenHostFile(const std::string& dosPath, int& fd);
// The DOS path (L:\PATH, 8.3 names) of a host path inside a mapped drive's directory (the
// drive with the longest such directory); 3 when it lies in none or is not shown.
int FromHostPath(const std::string& hostPath, std::string& dosPath);

// Whether two DOS paths name one and the same host file (same device and inode: the same
// name, another spelling or alias of it, or a hard link). False when either does not
// resolve to an existing file. The copy service asks it before it creates its destination.
bool SameFile(const std::string& a, const std::string& b);
// Which file a DOS path names, as a text that is the same for the same file and another
// for another one (a host file: its device and inode; on an image, its entry's place).
// 2 when the path names no file.
int FileIdentityText(const std::string& path, std::string& identity);
// Where a DOS path lies, for a record of work on it kept between runs: the medium as the
// host resolves it (DriveMedium::MediumIdentity: the same under every drive letter and in
// every program, another for another image or folder) and the path on it from its root
// ("\DIR\FILE.DAT", capitals), drive letter and current directory left out.
int RecordPlace(const std::string& dosPath, std::string& medium, std::string& pathOnMedium);
// What the file's directory entry holds now, on a kind with entries of its own (an image:
// its offset, name, first cluster, size, date and time; DriveMedium::EntryStamp); 2 when
// the path names no file, 1 on another kind.
int EntryStampText(const std::string& dosPath, std::string& stamp);

}  // namespace platform::kernel
