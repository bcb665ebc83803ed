/*
 * Opens paths below a root descriptor, either with one openat2 call or by a walk in user space
 * that keeps the same bounds. OpenBeneath picks between them, and the functions that look for a
 * parent directory go through it, so they need no checks of their own for "..". Failures travel as
 * negative errno values. The choice and the call itself sit in process-wide atomics, which threads
 * may read while opening.
 */
#include "platform/drives/SafePath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <deque>
#include <vector>

#include "platform/drives/HostFd.h"

namespace platform::drives {

namespace {

// The count runs over a whole resolution, not per component: 40 links are followed and the 41st
// gives ELOOP.
constexpr int kMaxLinks = 40;
// Cleared once the kernel answers that it has no openat2; links are looked at by several
// threads at once.
std::atomic<bool> gTryOpenat2{true};

// Empty components vanish, so "a//b/" gives "a" and "b", and "" or "/" gives none.
std::deque<std::string> SplitHost(std::string_view path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) parts.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

long KernelOpenat2(int dirFd, const char* path, void* how, std::size_t size) {
#ifdef SYS_openat2
  return syscall(SYS_openat2, dirFd, path, how, size);
#else
  (void)dirFd, (void)path, (void)how, (void)size;
  // The same answer as a kernel without the call, so Openat2Works settles on the walk.
  errno = ENOSYS;
  return -1;
#endif
}

std::atomic<Openat2Call> gOpenat2{KernelOpenat2};

// Whether openat2 resolves beneath a root here, decided once for the whole run by a first
// call on the root: a kernel without it answers ENOSYS, and a sandbox that filters calls it
// does not know (older container profiles) answers EPERM. Either means the component walk
// from then on; a later call's EPERM is a real answer. Another failure of the first call
// (out of descriptors) decides nothing: that open walks, and the next one asks again.
enum Openat2State : int { kUntried, kWorks, kMissing };
std::atomic<int> gOpenat2State{kUntried};

// Threads may make the first call at the same time; each closes its own descriptor, and the state
// needs no lock.
bool Openat2Works(int rootFd) {
  const int state = gOpenat2State.load(std::memory_order_relaxed);
  if (state != kUntried) return state == kWorks;
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long fd = gOpenat2.load(std::memory_order_relaxed)(rootFd, ".", &how, sizeof how);
  if (fd >= 0) {
    close(static_cast<int>(fd));
    gOpenat2State.store(kWorks, std::memory_order_relaxed);
    return true;
  }
  if (errno == ENOSYS || errno == EPERM) gOpenat2State.store(kMissing, std::memory_order_relaxed);
  return false;
}

int OpenBeneathWithOpenat2(int rootFd, std::string_view relative, int flags, unsigned mode) {
  open_how how{};
  how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
  if (flags & (O_CREAT | O_TMPFILE)) how.mode = mode;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const std::string path = relative.empty() ? std::string(".") : std::string(relative);
  const Openat2Call openat2 = gOpenat2.load(std::memory_order_relaxed);
  constexpr int kRaceRetries = 8;  // the kernel answers EAGAIN when a rename raced the walk
  // At most nine calls: attempts 0 to 7 may repeat after EAGAIN, and attempt 8 hands it to the
  // caller.
  for (int attempt = 0;; ++attempt) {
    const long fd = openat2(rootFd, path.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if (errno != EAGAIN || attempt == kRaceRetries) return -errno;
  }
}

// Owns the directories from the root (bottom) to the current one (top). Going up closes the top
// and returns to the directory the walk came through, so ".." is never asked of the kernel, where
// a rename could have changed its meaning. Pop refuses to remove the root.
class FdStack {
 public:
  ~FdStack() {
    for (int fd : fds_) close(fd);
  }
  void Push(int fd) { fds_.push_back(fd); }
  bool Pop() {
    if (fds_.size() <= 1) return false;
    close(fds_.back());
    fds_.pop_back();
    return true;
  }
  int Top() const { return fds_.back(); }

 private:
  std::vector<int> fds_;
};

// Takes components from the front of a queue, pushing a descriptor for each directory entered. For
// "a/../b" it pushes a, pops it at "..", then opens b from the root. The caller owns only the
// descriptor returned; the stack closes the rest, after the return value has already captured
// errno.
int WalkBeneath(int rootFd, std::string_view relative, int flags, unsigned mode) {
  FdStack stack;
  const int root = openat(rootFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return -errno;
  stack.Push(root);
  std::deque<std::string> parts = SplitHost(relative);
  if (parts.empty()) {
    const int fd = openat(rootFd, ".", flags | O_CLOEXEC, mode);
    return fd < 0 ? -errno : fd;
  }
  int links = 0;
  while (!parts.empty()) {
    const std::string part = parts.front();
    parts.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      if (!stack.Pop()) return -EXDEV;
      if (parts.empty()) {
        const int fd = openat(stack.Top(), ".", flags | O_CLOEXEC, mode);
        return fd < 0 ? -errno : fd;
      }
      continue;
    }
    const bool last = parts.empty();
    struct stat info;
    const bool exists = fstatat(stack.Top(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    // A missing entry passes only as the last component of a creating open; errno here is still
    // fstatat's.
    if (!exists && !(last && errno == ENOENT && (flags & O_CREAT))) return -errno;
    // With O_NOFOLLOW a final link is left to the openat below, while links earlier in the path
    // are still followed.
    if (exists && S_ISLNK(info.st_mode) && !(last && (flags & O_NOFOLLOW))) {
      if (++links > kMaxLinks) return -ELOOP;
      std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
      const ssize_t length = readlinkat(stack.Top(), part.c_str(), target.data(), target.size());
      if (length < 0) return -errno;
      target.resize(static_cast<std::size_t>(length));
      // An absolute target is refused even if it names a place inside the root.
      if (target.empty() || target[0] == '/') return -EXDEV;
      std::deque<std::string> spliced = SplitHost(target);
      if (spliced.empty()) spliced.emplace_back(".");
      // The target's components go ahead of what remains, and the stack stays at the link's own
      // directory, from which they resolve. In "a/link/c" with link to "x/y", the queue becomes x,
      // y, c, taken from a.
      parts.insert(parts.begin(), spliced.begin(), spliced.end());
      continue;
    }
    if (last) {
      // O_NOFOLLOW holds even though the entry was just examined: if a link takes its place in
      // between, the open does not follow it.
      const int fd = openat(stack.Top(), part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
      return fd < 0 ? -errno : fd;
    }
    const int fd = openat(stack.Top(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -errno;
    stack.Push(fd);
  }
  // Reached when the path ends in ".", as in "a/.": nothing is left to open but the directory on
  // top.
  const int fd = openat(stack.Top(), ".", flags | O_CLOEXEC, mode);
  return fd < 0 ? -errno : fd;
}

// The target of the entry leaf of a directory: 0 with target for a link, 1 for an entry
// that is not one, -errno where there is none (EISDIR for "." and "..").
int ReadLinkOf(int dirFd, const std::string& leaf, std::string& target) {
  if (leaf.empty() || leaf == "." || leaf == "..") return -EISDIR;
  struct stat info;
  if (fstatat(dirFd, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return -errno;
  if (!S_ISLNK(info.st_mode)) return 1;
  char buffer[PATH_MAX];
  const ssize_t length = readlinkat(dirFd, leaf.c_str(), buffer, sizeof buffer);
  if (length <= 0) return length < 0 ? -errno : -ENOENT;
  // A full buffer cannot be told from a target that was cut short, so it counts as too long.
  if (static_cast<std::size_t>(length) == sizeof buffer) return -ENAMETOOLONG;
  target.assign(buffer, static_cast<std::size_t>(length));
  return 0;
}

}  // namespace

void UseOpenat2(bool use) { gTryOpenat2.store(use, std::memory_order_relaxed); }

void SetOpenat2CallForTests(Openat2Call call) {
  // The call is replaced before the state is reset, so the next probe tests the new one.
  gOpenat2.store(call ? call : KernelOpenat2, std::memory_order_relaxed);
  gOpenat2State.store(kUntried, std::memory_order_relaxed);
}

// After UseOpenat2(false) not even the probe is made.
int OpenBeneath(int rootFd, std::string_view relative, int flags, unsigned mode) {
  if (gTryOpenat2.load(std::memory_order_relaxed) && Openat2Works(rootFd)) {
    return OpenBeneathWithOpenat2(rootFd, relative, flags, mode);
  }
  return WalkBeneath(rootFd, relative, flags, mode);
}

int OpenParentBeneath(int rootFd, std::string_view relative, std::string& leaf) {
  const std::size_t slash = relative.rfind('/');
  if (slash == std::string_view::npos) {
    leaf = std::string(relative);
    return OpenBeneath(rootFd, "", O_PATH | O_DIRECTORY);
  }
  leaf = std::string(relative.substr(slash + 1));
  return OpenBeneath(rootFd, relative.substr(0, slash), O_PATH | O_DIRECTORY);
}

// Each round opens the parent of path and reads the last entry; a link rewrites path and the next
// round starts again from the root. With "d/l" linking to "../f", path becomes "d/../f", leaf "f"
// and the parent "d/..", resolved beneath the root. A target ending in "/" leaves an empty leaf
// and so ends in EISDIR. leaf may have changed even when the call fails.
int OpenTargetParentBeneath(int rootFd, std::string_view relative, std::string& leaf) {
  std::string path(relative);
  for (int links = 0; links <= kMaxLinks; ++links) {
    HostFd parent(OpenParentBeneath(rootFd, path, leaf));
    if (!parent.open()) return parent.get();
    std::string target;
    if (const int read = ReadLinkOf(parent.get(), leaf, target); read != 0) return read > 0 ? parent.release() : read;
    // ReadLinkOf answers 0 only with a non-empty target, so the first character exists.
    if (target[0] == '/') return -EXDEV;
    const std::size_t slash = path.rfind('/');
    path = JoinHost(slash == std::string::npos ? std::string() : path.substr(0, slash), target);
  }
  return -ELOOP;
}

// Nothing is normalized: "a" and "../b" give "a/../b", and the ".." is left for OpenBeneath to
// judge.
std::string JoinHost(std::string_view relative, std::string_view name) {
  if (relative.empty()) return std::string(name);
  std::string joined(relative);
  joined += '/';
  joined += name;
  return joined;
}

}  // namespace platform::drives
