#include "platform/host/MediaStateTemporary.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "platform/drives/HostFd.h"
#include "platform/drives/LeftoverFiles.h"
#include "platform/drives/SignalsHeld.h"
#include "platform/terminal/TerminalSignals.h"

namespace platform {

namespace {

constexpr std::string_view kPrefix = "dosutil-media-";
constexpr std::size_t kUniqueLength = 6;  // mkstemp's letters
constexpr std::size_t kLongestPid = 10;
// Earlier builds named the file without their process number, so nothing tells whether its
// maker still runs. Its maker rewrites it at each media change, but may sit idle for hours.
// Removing one a running module still uses costs little (the module keeps its own idea of
// the slots; only its programs no longer follow the change key), so one left alone for a
// day, longer than a working session, is taken for a leftover.
constexpr std::time_t kEarlierFormAge = 24 * 60 * 60;

// The file made, for the exit and signal handlers: written before it is marked made, and
// only removed by the process that made it (a child that ends by exit runs the parent's
// exit handlers too).
char madePath[PATH_MAX];
volatile sig_atomic_t made = 0;
pid_t maker = 0;

void RemoveMadeFile() {
  if (made && getpid() == maker) unlink(madePath);
}

bool IsUniqueLetter(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool AllUniqueLetters(std::string_view text) {
  if (text.size() != kUniqueLength) return false;
  for (const char c : text)
    if (!IsUniqueLetter(c)) return false;
  return true;
}

// The process that made a media file of this name; 0 for any other name.
pid_t MakerOf(std::string_view name) {
  if (!name.starts_with(kPrefix)) return 0;
  name.remove_prefix(kPrefix.size());
  const std::size_t dash = name.find('-');
  if (dash > kLongestPid || !AllUniqueLetters(name.substr(dash + 1))) return 0;
  return drives::ProcessNumberIn(name.substr(0, dash));
}

bool IsEarlierForm(std::string_view name) {
  return name.starts_with(kPrefix) && AllUniqueLetters(name.substr(kPrefix.size()));
}

bool LeftBehind(int dirFd, const std::string& name) {
  if (const pid_t pid = MakerOf(name); pid != 0) return drives::LeftByGoneMaker(dirFd, name.c_str(), pid);
  struct stat info {};
  return IsEarlierForm(name) && drives::IsOwnRegularFile(dirFd, name.c_str(), info) &&
         info.st_mtime < std::time(nullptr) - kEarlierFormAge;
}

// The folder is read whole first and the files removed after: removing while reading may
// make the read pass some.
std::vector<std::string> MediaFilesIn(int dirFd) {
  std::vector<std::string> names;
  DIR* dir = fdopendir(dup(dirFd));
  if (!dir) return names;
  while (const dirent* entry = readdir(dir))
    if (std::string_view(entry->d_name).starts_with(kPrefix)) names.emplace_back(entry->d_name);
  closedir(dir);
  return names;
}

std::string TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

}  // namespace

void RemoveLeftMediaFiles(const std::string& folder) {
  const drives::HostFd dirFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dirFd.open()) return;
  for (const std::string& name : MediaFilesIn(dirFd.get()))
    if (LeftBehind(dirFd.get(), name)) unlinkat(dirFd.get(), name.c_str(), 0);
}

std::string MakeMediaStateTemporary() {
  if (made) return madePath;
  const std::string folder = TemporaryFolder();
  RemoveLeftMediaFiles(folder);
  std::string pattern = folder + "/" + std::string(kPrefix) + std::to_string(getpid()) + "-" + std::string(kUniqueLength, 'X');
  if (pattern.size() >= PATH_MAX) return "";
  terminal::AtEndingSignal(RemoveMadeFile);
  {
    const drives::SignalsHeld held;
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return "";
    close(fd);
    std::memcpy(madePath, pattern.c_str(), pattern.size() + 1);
    maker = getpid();
    made = 1;
  }
  std::atexit(RemoveMadeFile);
  return pattern;
}

}  // namespace platform
