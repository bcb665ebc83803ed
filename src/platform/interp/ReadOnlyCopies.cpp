/*
 * Gives a host program read-only copies of its file arguments from write-protected drives, and
 * later reports which copies no longer match. Make creates a private temporary folder at the first
 * file that needs it, swaps the argument texts for the copies' paths and records each pair.
 * Dropped rereads both files of each pair, so it has to run after the program has ended and while
 * this object lives, because the destructor removes the folder.
 */
#include "platform/interp/ReadOnlyCopies.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/drives/DriveMap.h"

namespace platform {

namespace {

constexpr std::string_view kDroppedText = ": changes not kept (drive ";

std::string TempFolderTemplate() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/dosutil-ro-XXXXXX";
}

// Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool ReadWhole(const std::string& path, std::string& bytes) {
  // O_NONBLOCK keeps the open from hanging on a FIFO, which the fstat test then rejects.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  char buffer[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
  // Mode 0400 governs later opens; the descriptor that creates the file can still write to it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0400);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // The result of close counts too, since some file systems report a failed write there.
  return ::close(fd) == 0 && done == bytes.size();
}

int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }

}  // namespace

bool DriveWriteProtected(int drive) {
  for (const drives::DriveMapping& mapping : drives::ConfiguredMappings()) {
    if (mapping.drive == drive) return mapping.readOnly;
  }
  return false;
}

ReadOnlyCopies::~ReadOnlyCopies() {
  // FTW_DEPTH visits a folder's contents before the folder, which remove needs to find empty.
  // FTW_PHYS keeps the walk from following links out of the temporary folder.
  if (!folder_.empty()) nftw(folder_.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
}

bool ReadOnlyCopies::Make(std::vector<HostArgument>& arguments, int& drive) {
  for (HostArgument& argument : arguments) {
    if (argument.staged || argument.drive < 0 || !DriveWriteProtected(argument.drive)) continue;
    // Set before anything can fail, so that on false the caller can name the drive.
    drive = argument.drive;
    struct stat info {};
    if (!argument.existing) return false;  // a new file on a write-protected drive
    if (stat(argument.text.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;  // a folder
    if (folder_.empty()) {
      std::string name = TempFolderTemplate();
      if (!mkdtemp(name.data())) return false;
      folder_ = name;
    }
    // Each copy gets a numbered folder of its own, so it can keep its base name: /a/X.TXT and
    // /b/X.TXT become 0/X.TXT and 1/X.TXT.
    const std::string place = folder_ + "/" + std::to_string(copies_.size());
    std::string bytes;
    if (::mkdir(place.c_str(), 0700) != 0 || !ReadWhole(argument.text, bytes)) return false;
    const std::string copy = place + "/" + BaseName(argument.text);
    if (!WriteWhole(copy, bytes)) return false;
    copies_.push_back(Copy{argument.text, copy, argument.drive});
    argument.text = copy;
  }
  return true;
}

std::vector<std::string> ReadOnlyCopies::Dropped() const {
  std::vector<std::string> lines;
  for (const Copy& copy : copies_) {
    std::string original, now;
    // The mode does not stop the file's owner from replacing or deleting a copy, so the contents
    // are compared. A copy that cannot be read counts as changed.
    const bool same = ReadWhole(copy.original, original) && ReadWhole(copy.copy, now) && now == original;
    if (!same) {
      lines.push_back(BaseName(copy.original) + std::string(kDroppedText) +
                      std::string(1, static_cast<char>('A' + copy.drive)) + ": is write-protected)");
    }
  }
  return lines;
}

}  // namespace platform
