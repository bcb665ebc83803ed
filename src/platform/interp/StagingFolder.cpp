#include "platform/interp/StagingFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/drives/HostFd.h"
#include "platform/drives/LeftoverFiles.h"
#include "platform/terminal/TerminalSignals.h"

namespace platform {

namespace {

// "dosutil-staged-PID-XXXXXX": the maker's process number, and six letters or digits that
// make the name unique (mkdtemp).
constexpr std::string_view kFolderPrefix = "dosutil-staged-";
constexpr std::size_t kUniqueLength = 6;
constexpr std::size_t kLongestPid = 10;
constexpr int kMaxDepth = 16;
constexpr int kMaxPasses = 64;
constexpr int kSlots = 8;  // folders alive at once (a batch job's programs nest)

// The folders alive, for the signal handler. A slot is written before it is marked in use.
char folders[kSlots][PATH_MAX];
volatile sig_atomic_t inUse[kSlots] = {};

// Where the folder goes: the user's runtime folder, else the temporary one.
std::string ParentFolder() {
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = std::getenv(variable);
    struct stat info {};
    if (value && *value == '/' && stat(value, &info) == 0 && S_ISDIR(info.st_mode)) return value;
  }
  return "/tmp";
}

// The entries of a directory read with getdents64 (readdir is not async-signal-safe): the
// record's length at byte 16, its NUL-terminated name from byte 19.
constexpr std::size_t kRecordLengthAt = 16, kNameAt = 19;

bool IsDotEntry(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

void RemoveEntries(int dirFd, int depth);

// A folder of ours the program left without the owner's permissions made usable again, so
// that it can be opened and emptied. Never through a link: where the C library cannot
// refuse to follow one, only after the entry is seen to be a folder of this user.
bool MakeFolderUsable(int dirFd, const char* name) {
  if (fchmodat(dirFd, name, S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0) return true;
  struct stat info {};
  if (fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
    return false;
  }
  return fchmodat(dirFd, name, S_IRWXU, 0) == 0;
}

int OpenFolder(int dirFd, const char* name) {
  return openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// One entry: a file or link unlinked, a directory emptied (made writable first) and removed.
bool RemoveEntry(int dirFd, const char* name, int depth) {
  if (unlinkat(dirFd, name, 0) == 0) return true;
  if (errno != EISDIR && errno != EPERM) return false;
  if (depth >= kMaxDepth) return false;
  int sub = OpenFolder(dirFd, name);
  if (sub < 0 && errno == EACCES && MakeFolderUsable(dirFd, name)) sub = OpenFolder(dirFd, name);
  if (sub < 0) return false;
  fchmod(sub, S_IRWXU);
  RemoveEntries(sub, depth + 1);
  close(sub);
  return unlinkat(dirFd, name, AT_REMOVEDIR) == 0;
}

// Removing entries while reading the directory may make a read pass some: the directory is
// read again from its start until a pass removes nothing.
void RemoveEntries(int dirFd, int depth) {
  alignas(8) char buffer[4096];
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    bool removed = false;
    lseek(dirFd, 0, SEEK_SET);
    for (;;) {
      const long got = syscall(SYS_getdents64, dirFd, buffer, sizeof buffer);
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        unsigned short length = 0;
        std::memcpy(&length, buffer + at + kRecordLengthAt, sizeof length);
        const char* name = buffer + at + kNameAt;
        if (!IsDotEntry(name) && RemoveEntry(dirFd, name, depth)) removed = true;
        at += length;
      }
    }
    if (!removed) return;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUniqueLetter(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The process that made a folder of this name; 0 for a name not of a staging folder.
pid_t MakerOf(std::string_view name) {
  if (!name.starts_with(kFolderPrefix)) return 0;
  name.remove_prefix(kFolderPrefix.size());
  const std::size_t dash = name.find('-');
  if (dash > kLongestPid || name.size() != dash + 1 + kUniqueLength) return 0;
  for (const char c : name.substr(dash + 1))
    if (!IsUniqueLetter(c)) return 0;
  return drives::ProcessNumberIn(name.substr(0, dash));
}

std::vector<std::string> EntriesOf(int dirFd) {
  std::vector<std::string> names;
  DIR* dir = fdopendir(dup(dirFd));
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  closedir(dir);
  return names;
}

// A staging folder of ours whose maker is gone: a folder (not a link) of this user, made by
// a process that no longer runs and that nobody holds locked (a living maker holds its lock,
// whatever its process number means here: the kernel drops the lock with the process).
// Removed through the descriptors of the parent and of the folder, never by its path.
void RemoveIfStale(int parentFd, const std::string& name) {
  const pid_t maker = MakerOf(name);
  if (!drives::ProcessGone(maker)) return;
  const drives::HostFd fd(openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!fd.open() || fstat(fd.get(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return;
  if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
  fchmod(fd.get(), S_IRWXU);
  RemoveEntries(fd.get(), 0);
  unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

void RemoveStaleFolders(const std::string& parent) {
  const drives::HostFd parentFd(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parentFd.open()) return;
  for (const std::string& name : EntriesOf(parentFd.get())) RemoveIfStale(parentFd.get(), name);
}

void RemoveAliveFolders() {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (inUse[slot]) RemoveFolderTree(folders[slot]);
  }
}

}  // namespace

void RemoveFolderTree(const char* path) {
  const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  fchmod(fd, S_IRWXU);
  RemoveEntries(fd, 0);
  close(fd);
  rmdir(path);
}

StagingFolder::~StagingFolder() {
  if (path_.empty()) return;
  if (slot_ >= 0) inUse[slot_] = 0;
  RemoveFolderTree(path_.c_str());
}

const std::string& StagingFolder::Path() {
  if (!path_.empty()) return path_;
  const std::string parent = ParentFolder();
  RemoveStaleFolders(parent);
  std::string name = parent + "/" + std::string(kFolderPrefix) + std::to_string(getpid()) + "-" +
                     std::string(kUniqueLength, 'X');
  if (name.size() >= PATH_MAX || !mkdtemp(name.data())) return path_;
  // Held while the folder lives: what tells a sweep that its maker still runs.
  lock_ = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (lock_.open()) flock(lock_.get(), LOCK_EX | LOCK_NB);
  path_ = name;
  for (int slot = 0; slot < kSlots && slot_ < 0; ++slot) {
    if (inUse[slot]) continue;
    std::memcpy(folders[slot], path_.c_str(), path_.size() + 1);
    slot_ = slot;
    inUse[slot] = 1;
  }
  terminal::AtEndingSignal(RemoveAliveFolders);
  return path_;
}

}  // namespace platform
