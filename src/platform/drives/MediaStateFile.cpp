#include "platform/drives/MediaStateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string_view>

#include "platform/drives/DosCodes.h"
#include "platform/drives/HostFd.h"
#include "platform/drives/MediaSlots.h"
#include "platform/drives/WholeFile.h"

namespace platform::drives {

namespace {

constexpr std::size_t kLongestState = 512;

constexpr mode_t kPrivateFile = 0600;
// A file's time stamps come from a clock that moves in steps of a few milliseconds: a change
// within one of them can leave its time as it was. A stamp taken less than this after the
// file's last change proves nothing, and the file is read again.
constexpr long kSettledNanoseconds = 100'000'000;

std::string& StateFile() {
  static std::string path;
  return path;
}

// What tells one version of the file from another without reading it.
struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  bool operator==(const Stamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

// The stamp of the version last read; settled once it was taken well after that version's
// last change, so that an equal stamp means the same content.
struct ReadVersion {
  Stamp stamp;
  bool settled = false;
};

ReadVersion& LastRead() {
  static ReadVersion version;
  return version;
}

Stamp StampOf(const struct stat& info) { return {info.st_dev, info.st_ino, info.st_size, info.st_mtim}; }

bool SettledAt(const timespec& modified) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long long since = (static_cast<long long>(now.tv_sec) - modified.tv_sec) * 1'000'000'000LL +
                          (now.tv_nsec - modified.tv_nsec);
  return since > kSettledNanoseconds;
}

// The file's text when it changed since it was last read; false when it did not or cannot
// be read.
bool ReadWhenChanged(std::string& text) {
  struct stat info {};
  if (lstat(StateFile().c_str(), &info) != 0) return false;
  if (LastRead().settled && LastRead().stamp == StampOf(info)) return false;
  const HostFd fd(open(StateFile().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.open() || fstat(fd.get(), &info) != 0) return false;
  char buffer[kLongestState];
  const ssize_t got = read(fd.get(), buffer, sizeof buffer);
  if (got < 0) return false;
  LastRead() = {StampOf(info), SettledAt(info.st_mtim)};
  text.assign(buffer, static_cast<std::size_t>(got));
  return true;
}

// "B=2" -> drive 1, slot 1; false for anything else.
bool ParseLine(std::string_view line, int& drive, int& slot) {
  if (line.size() < 3 || line[0] < 'A' || line[0] > 'Z' || line[1] != '=') return false;
  const auto number = ParseSlotNumber(line.substr(2));
  if (!number) return false;
  drive = line[0] - 'A';
  // The file counts from 1, the slots from 0; "B=0" gives -1, which PutSlotIn refuses.
  slot = *number - 1;
  return true;
}

}  // namespace

void UseMediaStateFile(const std::string& path) {
  StateFile() = path;
  LastRead() = {};
  WriteMediaState();
}

void WriteMediaState() {
  if (StateFile().empty()) return;
  std::string text;
  for (int drive = 0; drive < kDriveLetters; ++drive)
    if (MediaCountOf(drive) > 1) text += DriveName(drive).front() + ("=" + std::to_string(CurrentSlotOf(drive) + 1)) + "\n";
  // Only a file that is there is replaced: one its maker removed is not made again. A lost
  // note only means the module keeps its own idea of the slots.
  struct stat info {};
  if (lstat(StateFile().c_str(), &info) == 0 && S_ISREG(info.st_mode)) WriteWholeFile(StateFile(), text, kPrivateFile);
}

bool FollowMediaState() {
  if (StateFile().empty()) return false;
  std::string text;
  if (!ReadWhenChanged(text)) return false;
  bool changed = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    int drive = 0, slot = 0;
    if (ParseLine(std::string_view(text).substr(at, end - at), drive, slot)) changed |= PutSlotIn(drive, slot);
    at = end + 1;
  }
  return changed;
}

}  // namespace platform::drives
