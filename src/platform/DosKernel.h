#pragma once
// The DOS kernel calls the module makes, over the host's file system. Every call answers
// with a DOS error code (0 = success). Paths are DOS paths in code page 437: an optional
// drive letter and colon, backslashes, 8.3 names; relative paths start from the current
// directory of their drive. Device conditions (a drive that is not ready, a write-protected
// disk, a read or write fault) first go to the installed critical-error handler, as
// interrupt 24h does, and then fail with the matching error code (19 + critical code).

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::dos {

// DOS error codes.
enum Error : int {
  kOk = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInvalidDrive = 15,
  kCurrentDirectory = 16,
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kWriteProtected = 19,
  kNotReady = 21,
  kWriteFault = 29,
  kReadFault = 30,
  kGeneralFailure = 31,
  kFileExists = 80,
};

// Critical-error codes handed to the critical-error handler.
enum CriticalCode : int {
  kCriticalWriteProtected = 0,
  kCriticalNotReady = 2,
  kCriticalWriteFault = 10,
  kCriticalReadFault = 11,
  kCriticalGeneralFailure = 12,
};

enum class CriticalAction { kIgnore = 0, kRetry = 1, kAbort = 2, kFail = 3 };

// drive: 0 = A. Retry repeats the request; every other answer fails it.
using CriticalHandler = CriticalAction (*)(int code, int drive);
CriticalHandler GetCriticalHandler();
void SetCriticalHandler(CriticalHandler handler);

// Attribute bits.
inline constexpr std::uint8_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04,
                              kAttrVolume = 0x08, kAttrDirectory = 0x10, kAttrArchive = 0x20;

int Version();  // major version the module sees

// Drives: 0 = A for the current drive; 0 = current, 1 = A for the queries that take a drive.
int GetCurrentDrive();
// Selects a drive when it exists (mapped); answers the number of drive letters (26).
int SetCurrentDrive(int drive);
bool DriveMapped(int drive);  // 0 = A
// The current directory of a drive, without drive and leading backslash ("" at the root).
int GetCurrentDirectory(int drive, std::string& path);

int ChangeDirectory(const std::string& path);
int MakeDirectory(const std::string& path);
int RemoveDirectory(const std::string& path);
// Renames a file or a directory (within one directory, or moves a file on one drive).
int Rename(const std::string& from, const std::string& to);
int Delete(const std::string& path);
int GetAttributes(const std::string& path, std::uint8_t& attributes);
int SetAttributes(const std::string& path, std::uint8_t attributes);

// Directory search with the DOS wildcard rules and attribute mask: normal files always match;
// hidden, system and directory entries only when their bit is in the mask.
struct FindData {
  std::uint8_t attributes = 0;
  std::uint16_t time = 0;  // DOS packed time
  std::uint16_t date = 0;  // DOS packed date
  std::uint32_t size = 0;  // 2 GiB and more shows as 2,147,483,647
  std::string name;        // the 8.3 name
  std::uint64_t search = 0;  // the search this entry belongs to (opaque)
};
int FindFirst(const std::string& spec, std::uint8_t attributeMask, FindData& found);
int FindNext(FindData& found);

// Handles. 0-4 are the standard devices; files get 5 and up.
enum OpenMode : int { kOpenRead = 0, kOpenWrite = 1, kOpenReadWrite = 2 };
int Open(const std::string& path, int mode, int& handle);
// Creates or truncates a file with the given attributes.
int Create(const std::string& path, std::uint8_t attributes, int& handle);
int Close(int handle);
int Read(int handle, void* buffer, std::size_t count, std::size_t& got);
// A full disk is a short write: success with written < count.
int Write(int handle, const void* buffer, std::size_t count, std::size_t& written);
// whence 0 start, 1 current, 2 end.
int Seek(int handle, std::int64_t offset, int whence, std::int64_t& position);
int GetFileDateTime(int handle, std::uint16_t& date, std::uint16_t& time);
int SetFileDateTime(int handle, std::uint16_t date, std::uint16_t time);

// Allocation figures; false when the drive is not valid (the PC answers FFFFh).
struct DiskFigures {
  std::uint16_t sectorsPerCluster = 0;
  std::uint16_t freeClusters = 0;
  std::uint16_t bytesPerSector = 0;
  std::uint16_t totalClusters = 0;
};
bool GetDiskFigures(int drive, DiskFigures& figures);  // 0 = current, 1 = A

bool GetBreakChecking();
void SetBreakChecking(bool on);

// The code of the last failed call (the extended error, function 59h).
int LastError();

// For the command interpreter and the host: the host path of a DOS path, through the 8.3
// view and beneath the drive's directory. Error code when it does not resolve; an existing
// entry is not required for the last part (it is then taken as typed).
int ToHostPath(const std::string& dosPath, std::string& hostPath);

// Whether two DOS paths name one and the same host file (same device and inode: the same
// name, another spelling or alias of it, or a hard link). False when either does not
// resolve to an existing file. The copy service asks it before it creates its destination.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace platform::dos
