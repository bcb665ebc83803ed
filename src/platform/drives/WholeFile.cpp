#include "platform/drives/WholeFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>

#include "platform/drives/HostFd.h"

namespace platform::drives {

namespace {

constexpr int kNameTries = 64;
constexpr std::size_t kTagLength = 14;  // "." and 12 hex digits, after the file's name

// Every signal that can be held, held while the object lives; the old mask given back at
// its end (a held signal then takes its course).
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_{};
};

std::uint64_t RandomBits() {
  std::uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) return bits;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  static std::uint64_t counter = 0;
  return (static_cast<std::uint64_t>(getpid()) << 40) ^ (static_cast<std::uint64_t>(now.tv_nsec) << 8) ^ ++counter;
}

// ".NAME.123456789abc": hidden, of the file's name (cut to fit a host name) and a random tag.
std::string NewFileName(const std::string& name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string tag = ".";
  for (std::uint64_t bits = RandomBits(); tag.size() < kTagLength; bits >>= 4) tag += kHex[bits & 0xF];
  return "." + name.substr(0, NAME_MAX - kTagLength - 1) + tag;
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
