#include "platform/drives/image/ImageMarks.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform::drives {

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

// The open that holds the marks, of the file the path names now: one that another file
// has taken the place of (a format) lets go of the marks it held on the old one.
bool ImageMarks::OpenImage() {
  struct stat atPath, opened;
  if (fd_.open()) {
    if (stat(path_.c_str(), &atPath) == 0 && fstat(fd_.get(), &opened) == 0 && SameFile(atPath, opened)) return true;
    ReleaseAll();
  }
  // Only a regular file is opened: a block device is never opened a second time.
  if (path_.empty() || stat(path_.c_str(), &atPath) != 0 || !S_ISREG(atPath.st_mode)) return false;
  HostFd fd(open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.open() || fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return false;
  fd_ = std::move(fd);
  return true;
}

InUseMark ImageMarks::Take(std::uint64_t entry) {
  if (!OpenImage()) return InUseMark::kNotKept;
  if (held_.count(entry) != 0) return InUseMark::kTaken;
  const InUseMark mark = MarkBytesInUse(fd_.get(), kMarkBase + entry, 1);
  if (mark == InUseMark::kTaken) {
    held_.insert(entry);
  } else if (held_.empty()) {
    fd_ = HostFd();
  }
  return mark;
}

bool ImageMarks::Holds(std::uint64_t entry) { return held_.count(entry) != 0 && OpenImage() && held_.count(entry) != 0; }

void ImageMarks::Release(std::uint64_t entry) {
  if (held_.erase(entry) == 0) return;
  if (held_.empty()) {
    fd_ = HostFd();  // closing the open lets go of its last mark
  } else {
    ReleaseMark(fd_.get(), kMarkBase + entry, 1);
  }
}

void ImageMarks::ReleaseAll() {
  held_.clear();
  fd_ = HostFd();
}

}  // namespace platform::drives
