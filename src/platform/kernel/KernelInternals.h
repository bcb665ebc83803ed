#pragma once
// What the kernel's requests share (private to src/platform/kernel): its state, the
// critical-error loop, and a DOS path taken apart on its drive.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/drives/DriveMap.h"
#include "platform/drives/DriveMedium.h"
#include "platform/kernel/DosKernel.h"

namespace platform::kernel::internal {

using drives::DosPath;
using drives::DriveMedium;
using drives::EntryInfo;

inline constexpr int kFirstFileHandle = 5;
inline constexpr int kLastHandle = 254;

struct HandleEntry {
  std::unique_ptr<drives::OpenedFile> file;  // null: the handle is free
  std::shared_ptr<DriveMedium> medium;       // the medium it was opened on
  int drive = 0;
  bool canRead = false;
  bool canWrite = false;
};

struct Search {
  int drive = 0;
  std::uint64_t changeKey = 0;  // the drive's medium when the search was read
  std::vector<FindData> found;
  std::size_t next = 0;
};

struct Kernel {
  CriticalHandler handler = nullptr;
  int lastError = kOk;
  bool breakChecking = false;
  std::vector<HandleEntry> files;  // handle = index + kFirstFileHandle
  std::map<std::uint64_t, Search> searches;
  std::uint64_t nextSearch = 1;
  std::uint64_t mapGeneration = 0;  // the drive map the handles and searches belong to
};

// The kernel's state, once it has caught up with the drive map: a new map closes the
// handles and forgets the searches and LastError of the previous one.
Kernel& K();

// Keeps a failed request's code as LastError; answers it.
int Finish(int error);

// Runs a request, handing device conditions (DosCodes.h) to the critical-error handler:
// Retry runs it again, every other answer fails it with the condition's code. A request
// is work: the next keyboard poll is not slowed by the idle back-off.
int Guarded(int drive, const std::function<int()>& attempt);

// One attempt on a drive's medium, between its BeginRequest and EndRequest; a request that
// changes the disk first meets a write-protected one.
int WithMedium(int drive, bool changes, const std::function<int(DriveMedium&)>& attempt);

// The drive a DOS path names and the rest of it.
int SplitDrive(const std::string& path, int& drive, std::string& rest);

using PathAttempt = std::function<int(DriveMedium& medium, int drive, const std::string& rest)>;
// Splits the drive off a path and runs the request on its medium, guarded; a path without
// a mapped drive fails at once.
int OnPath(const std::string& path, bool changes, const PathAttempt& attempt);

// A DOS path on its drive: the 8.3 names of the directories from the root, and the last
// name with what the medium has under it.
struct Located {
  int drive = 0;
  DosPath dir;
  std::string leaf;       // normalized; empty for the root
  bool leafValid = true;  // false: the last name is not a valid 8.3 name (leaf as typed, in capitals)
  bool exists = false;
  EntryInfo info;         // when it exists
  bool IsRoot() const { return leaf.empty() && leafValid; }
  DosPath Path() const;
  std::string Dos() const;  // "DIR\SUB\NAME", no leading backslash
};

// Takes the path after the drive apart from the drive's current directory (".." at the
// root stays there) and looks it up: every directory on the way must exist, the last
// name need not. toOpen: the last name is looked at as an open needs it
// (DriveMedium::LookToOpen), its hidden, system and archive bits perhaps not all there.
int Locate(DriveMedium& medium, int drive, const std::string& rest, Located& where, bool toOpen = false);
// The same taking apart without asking the medium anything (nothing is looked up; exists
// stays false): for a request the medium answers "path not found" to by itself.
int ParseDosPath(int drive, const std::string& rest, Located& where);

std::string JoinDos(const DosPath& path);

}  // namespace platform::kernel::internal
