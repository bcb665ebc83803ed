/*
 * Keeps named records as single files in a per-user folder. No state is held in memory: each of
 * the three public calls works out the folder from the environment and checks the name before it
 * touches the disk. Only a write creates the folder; a read or a removal simply finds nothing when
 * it is absent.
 */
#include "platform/kernel/StateRecords.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform::kernel {

namespace {

constexpr mode_t kPrivateDir = 0700, kPrivateFile = 0600;

// An environment value counts only when it is an absolute path. With neither usable the result is
// empty, which the callers take as failure.
std::string StateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/dosutil";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/state/dosutil";
  return {};
}

// With "/" refused and no leading dot allowed, a name can be neither ".." nor a path, so it stays
// inside the folder.
bool ValidName(const std::string& name) {
  if (name.empty() || name[0] == '.') return false;
  for (const char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
      return false;
  return true;
}

// Makes the folder and the ones above it as needed (the new ones private).
bool MakeFolder(const std::string& path) {
  // Starting at 1 skips the root slash. "/home/u/x" makes "/home", "/home/u", then "/home/u/x",
  // where find gives npos and the loop ends.
  for (std::size_t at = 1;; ++at) {
    at = path.find('/', at);
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), kPrivateDir) != 0 && errno != EEXIST) return false;
    if (at == std::string::npos) return true;
  }
}

}  // namespace

bool ReadStateRecord(const std::string& name, std::string& text) {
  const std::string folder = StateFolder();
  if (folder.empty() || !ValidName(name)) return false;
  // O_NONBLOCK keeps the open from hanging on a FIFO, and O_NOFOLLOW refuses a symbolic link in
  // the record's place.
  const int fd = open((folder + "/" + name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  text.clear();
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || text.size() > (1u << 16)) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return true;
}

bool WriteStateRecord(const std::string& name, const std::string& text) {
  const std::string folder = StateFolder();
  if (folder.empty() || !ValidName(name) || !MakeFolder(folder)) return false;
  const std::string path = folder + "/" + name, beside = path + ".new";
  // A leftover from an interrupted write would make the O_EXCL open below fail.
  unlink(beside.c_str());
  const int fd = open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFile);
  if (fd < 0) return false;
  // A short write counts as failure, so the rename is not reached and the earlier record stays.
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const bool closed = close(fd) == 0;
  if (written && closed && rename(beside.c_str(), path.c_str()) == 0) return true;
  unlink(beside.c_str());
  return false;
}

void RemoveStateRecord(const std::string& name) {
  const std::string folder = StateFolder();
  if (!folder.empty() && ValidName(name)) unlink((folder + "/" + name).c_str());
}

}  // namespace platform::kernel
