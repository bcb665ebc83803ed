/*
 * Reads, writes and removes small text files by name in one folder below the user's state folder.
 * Each call works out the folder afresh and checks the name before it touches a record; without a
 * state folder nothing is read, written or removed. Only a write makes the folder, so a read
 * before the first write just finds no record.
 */
#include "platform/kernel/StateRecords.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/drives/HostFd.h"
#include "platform/drives/UserFolders.h"
#include "platform/drives/WholeFile.h"

namespace platform::kernel {

namespace {

constexpr mode_t kPrivateDir = 0700, kPrivateFile = 0600;
constexpr std::size_t kLongestRecord = 1u << 16;  // what a record can be; the rest is not read

std::string StateFolder() {
  const std::string state = drives::UserFolderPath(drives::UserFolder::kState);
  return state.empty() ? state : state + "/dosutil";
}

bool ValidName(const std::string& name) {
  // Refusing a leading dot rules out "." and "..", and the loop below lets no slash through, so a
  // name cannot lead out of the folder.
  if (name.empty() || name[0] == '.') return false;
  for (const char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
      return false;
  return true;
}

// Makes the folder and the ones above it as needed (the new ones private).
bool MakeFolder(const std::string& path) {
  // Starting at 1 skips the leading slash, and ++at steps past the slash just handled: /a/b makes
  // /a, then /a/b, where find gives npos and the whole path is the last part.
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
  // A symbolic link under the name fails to open, and O_NONBLOCK keeps a FIFO there from blocking
  // the open until a writer comes.
  const drives::HostFd fd(open((folder + "/" + name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!fd.open()) return false;
  text.assign(kLongestRecord, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = read(fd.get(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  return true;
}

bool WriteStateRecord(const std::string& name, const std::string& text) {
  const std::string folder = StateFolder();
  if (folder.empty() || !ValidName(name) || !MakeFolder(folder)) return false;
  return drives::WriteWholeFile(folder + "/" + name, text, kPrivateFile) == 0;
}

void RemoveStateRecord(const std::string& name) {
  const std::string folder = StateFolder();
  if (!folder.empty() && ValidName(name)) unlink((folder + "/" + name).c_str());
}

}  // namespace platform::kernel
