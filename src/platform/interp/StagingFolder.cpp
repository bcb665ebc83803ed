#include "platform/interp/StagingFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/terminal/TerminalSignals.h"

namespace platform {

namespace {

constexpr const char* kFolderName = "/dosutil-staged-XXXXXX";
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

// One entry: a file or link unlinked, a directory emptied (made writable first) and removed.
bool RemoveEntry(int dirFd, const char* name, int depth) {
  if (unlinkat(dirFd, name, 0) == 0) return true;
  if (errno != EISDIR && errno != EPERM) return false;
  if (depth >= kMaxDepth) return false;
  const int sub = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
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
  std::string name = ParentFolder() + kFolderName;
  if (name.size() >= PATH_MAX || !mkdtemp(name.data())) return path_;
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
