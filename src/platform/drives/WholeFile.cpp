#include "platform/drives/WholeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <vector>

#include "platform/drives/HostFd.h"
#include "platform/drives/LeftoverFiles.h"
#include "platform/drives/SignalsHeld.h"

namespace platform::drives {

namespace {

constexpr int kNameTries = 64;
constexpr std::size_t kRandomDigits = 8;
// A new file's tag, after the file's name: ".", the writer's process number (up to 10
// digits), "." and the random hex digits.
constexpr std::size_t kLongestTag = 1 + 10 + 1 + kRandomDigits;
// The tag of the earlier form, without the process number: "." and 13 hex digits.
constexpr std::size_t kEarlierTag = 1 + 13;
// A write takes milliseconds and each of its writes touches the new file: one of the earlier
// form untouched this long has no writer left.
constexpr std::time_t kEarlierFormAge = 60 * 60;

std::uint64_t RandomBits() {
  std::uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) return bits;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  static std::uint64_t counter = 0;
  return (static_cast<std::uint64_t>(getpid()) << 40) ^ (static_cast<std::uint64_t>(now.tv_nsec) << 8) ^ ++counter;
}

std::string HexDigits(std::uint64_t bits, std::size_t count) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits;
  for (; digits.size() < count; bits >>= 4) digits += kHex[bits & 0xF];
  return digits;
}

bool AllHexDigits(std::string_view text, std::size_t count) {
  return text.size() == count &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// How the new files for name begin: hidden, the name cut so that a tag of tagLength still
// fits a host name, then ".".
std::string StemOf(const std::string& name, std::size_t tagLength) {
  return "." + name.substr(0, NAME_MAX - tagLength - 1) + ".";
}

// ".NAME.1234.89abcdef": the writer's process number, so that a later write can tell a new
// file still being written from one its writer left when it was killed.
std::string NewFileName(const std::string& name) {
  return StemOf(name, kLongestTag) + std::to_string(getpid()) + "." + HexDigits(RandomBits(), kRandomDigits);
}

// The process that made entry, a new file of the stem's name; 0 when entry is not one.
pid_t WriterOf(std::string_view entry, std::string_view stem) {
  if (!entry.starts_with(stem)) return 0;
  entry.remove_prefix(stem.size());
  const std::size_t dot = entry.find('.');
  if (dot == std::string_view::npos || !AllHexDigits(entry.substr(dot + 1), kRandomDigits)) return 0;
  return ProcessNumberIn(entry.substr(0, dot));
}

bool IsEarlierForm(std::string_view entry, std::string_view stem) {
  return entry.starts_with(stem) && AllHexDigits(entry.substr(stem.size()), kEarlierTag - 1);
}

// The new files of name that were in the folder when it was read.
std::vector<std::string> NewFilesOf(int dirFd, const std::string& name) {
  std::vector<std::string> found;
  const int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!dir) {
    if (fd >= 0) close(fd);
    return found;
  }
  const std::string stem = StemOf(name, kLongestTag), earlierStem = StemOf(name, kEarlierTag);
  while (const dirent* entry = readdir(dir)) {
    const std::string_view entryName = entry->d_name;
    if (WriterOf(entryName, stem) != 0 || IsEarlierForm(entryName, earlierStem)) found.emplace_back(entryName);
  }
  closedir(dir);
  return found;
}

// Whether the new file entry of name was left by a writer that is no more: a process that is
// gone, or, for one of the earlier form (no process number), untouched for long. Only a
// regular file of ours: a link of that name is not followed, another user's file not touched.
bool LeftBehind(int dirFd, const std::string& name, const std::string& entry) {
  const pid_t writer = WriterOf(entry, StemOf(name, kLongestTag));
  if (writer != 0) return LeftByGoneMaker(dirFd, entry.c_str(), writer);
  struct stat info {};
  return IsOwnRegularFile(dirFd, entry.c_str(), info) && info.st_mtime < std::time(nullptr) - kEarlierFormAge;
}

// A write killed between its new file's making and its rename leaves the new file behind:
// the next write of the name removes it. The folder is read whole first and the files
// removed after, as removing while reading may make the read pass some.
void RemoveLeftBehind(int dirFd, const std::string& name) {
  for (const std::string& entry : NewFilesOf(dirFd, name))
    if (LeftBehind(dirFd, name, entry)) unlinkat(dirFd, entry.c_str(), 0);
}

// The new file, made so that nothing there before is opened: the name is new or the make
// fails (EEXIST: another name is tried).
HostFd MakeNewFile(int dirFd, const std::string& name, mode_t mode, std::string& made) {
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    made = NewFileName(name);
    HostFd fd(openat(dirFd, made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd.open() || errno != EEXIST) return fd;
  }
  return HostFd();
}

int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// The text written and on the disk, with the permissions of the file it replaces.
int FillNewFile(int dirFd, const std::string& name, int fd, std::string_view text) {
  struct stat old {};
  if (fstatat(dirFd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode) &&
      fchmod(fd, old.st_mode & 07777) != 0)
    return errno;
  if (const int error = WriteAll(fd, text)) return error;
  if (fsync(fd) != 0 && errno != EINVAL) return errno;  // EINVAL: a file system that cannot sync
  return 0;
}

}  // namespace

int WriteWholeFileAt(int dirFd, const std::string& name, std::string_view text, mode_t mode) {
  if (name.empty() || name.find('/') != std::string::npos) return EINVAL;
  RemoveLeftBehind(dirFd, name);
  const SignalsHeld held;
  std::string made;
  HostFd fd = MakeNewFile(dirFd, name, mode, made);
  if (!fd.open()) return errno;
  int error = FillNewFile(dirFd, name, fd.get(), text);
  if (close(fd.release()) != 0 && error == 0) error = errno;
  if (error == 0 && renameat(dirFd, made.c_str(), dirFd, name.c_str()) == 0) return 0;
  if (error == 0) error = errno;
  unlinkat(dirFd, made.c_str(), 0);
  return error;
}

int WriteWholeFile(const std::string& path, std::string_view text, mode_t mode) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const HostFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.open()) return errno;
  return WriteWholeFileAt(dir.get(), slash == std::string::npos ? path : path.substr(slash + 1), text, mode);
}

}  // namespace platform::drives
