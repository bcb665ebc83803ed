#include "platform/interp/HostArguments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/drives/DriveMap.h"
#include "platform/drives/HostFd.h"
#include "platform/drives/SafePath.h"
#include "platform/drives/ShortNames.h"
#include "platform/interp/CommandLineWords.h"
#include "platform/kernel/DosKernel.h"

namespace platform {

namespace {

constexpr char kSwitchMark = '/';

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "/X" or "/X:value": a slash, one character that is no separator, perhaps ":" and a value
// without separators.
bool IsSwitch(std::string_view word) {
  if (word.size() < 2 || word[0] != kSwitchMark) return false;
  if (word[1] == '/' || word[1] == '\\' || word[1] == '.') return false;
  if (word.size() > 2 && word[2] != ':') return false;
  return word.find_first_of("/\\", 1) == std::string_view::npos;
}

bool HasDotPart(std::string_view word) {
  std::size_t start = 0;
  while (start <= word.size()) {
    std::size_t end = word.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = word.size();
    const std::string_view part = word.substr(start, end - start);
    if (part == "." || part == "..") return true;
    start = end + 1;
  }
  return false;
}

bool HasDrive(std::string_view word) { return word.size() >= 2 && IsLetter(word[0]) && word[1] == ':'; }

// A drive, a separator or a "." or ".." part.
bool HasPathForm(std::string_view word) {
  return HasDrive(word) || word.find_first_of("/\\") != std::string_view::npos || HasDotPart(word);
}

// A name that exists through the 8.3 view.
bool NamesAnEntry(const std::string& word) {
  std::uint8_t attributes = 0;
  return kernel::GetAttributes(word, attributes) == kernel::kOk;
}

int DriveOf(std::string_view word) {
  if (HasDrive(word)) return UpperCase(word.substr(0, 1))[0] - 'A';
  return kernel::GetCurrentDrive();
}

// Whether the host folder holds an entry of that name (a link too, followed or not).
bool HostHasEntry(const std::string& hostCwd, const std::string& word) {
  if (hostCwd.empty() || word.empty()) return false;
  struct stat info {};
  const int dir = ::open(hostCwd.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const bool found = fstatat(dir, word.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  ::close(dir);
  return found;
}

// A word on a drive that is not there (unmapped, or not ready) names nothing on any drive:
// it stays as typed, unless it has ".." parts or starts at the host's root.
bool NamesNoDrive(std::string_view word, int error) {
  if (error != kernel::kInvalidDrive && error != kernel::kNotReady) return false;
  return !HasDotPart(word) && word.front() != '/' && word.front() != '\\';
}

std::string FirstPart(std::string_view word) { return std::string(word.substr(0, word.find_first_of("/\\"))); }

// Whether a host path the kernel gave for a drive still lies beneath the drive's folder as
// the host sees it now: every link on the way followed, none leading out (a new last part:
// its folder).
bool StillBeneathDrive(const std::string& hostPath, int drive) {
  const drives::Drive& mapped = drives::DriveAt(drive);
  if (!mapped.medium) return false;
  const std::string root = mapped.medium->HostDirectory();
  if (root.empty()) return false;
  std::string relative;
  if (hostPath != root) {
    const std::string prefix = root.back() == '/' ? root : root + "/";
    if (hostPath.compare(0, prefix.size(), prefix) != 0) return false;
    relative = hostPath.substr(prefix.size());
  }
  const drives::HostFd rootFd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (rootFd.get() < 0) return false;
  drives::HostFd entry(drives::OpenBeneath(rootFd.get(), relative, O_PATH | O_CLOEXEC));
  if (entry.get() >= 0) return true;
  if (entry.get() != -ENOENT) return false;
  std::string leaf;
  const drives::HostFd parent(drives::OpenParentBeneath(rootFd.get(), relative, leaf));
  struct stat info {};
  // A dangling link in the last part's place would be followed by the program's create.
  return parent.get() >= 0 && fstatat(parent.get(), leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0;
}

// A word of path form: its host path beneath its drive, as the host has it now; on a drive
// without host paths its full DOS path, to be staged. The DOS error when neither.
int PathArgument(const std::string& word, HostArgument& argument) {
  bool exists = false;
  std::string hostPath;
  const int error = kernel::ResolveHostPath(word, hostPath, exists);
  if (error == kernel::kInvalidFunction) {
    bool directory = false;
    std::string dosPath;
    if (const int qualifyError = kernel::QualifyPath(word, dosPath, exists, directory)) return qualifyError;
    argument = HostArgument{word, DriveOf(word), exists, true, directory, dosPath};
    return kernel::kOk;
  }
  if (error != kernel::kOk) return error;
  if (!StillBeneathDrive(hostPath, DriveOf(word))) return kernel::kAccessDenied;
  argument = HostArgument{hostPath, DriveOf(word), exists, false, false, {}};
  return kernel::kOk;
}

}  // namespace

std::optional<std::vector<HostArgument>> HostArguments(const std::vector<std::string>& words,
                                                       const std::string& hostCwd, int& error) {
  std::vector<HostArgument> arguments;
  for (const std::string& word : words) {
    HostArgument argument{word, -1, false, false, false, {}};
    if (!word.empty() && !IsSwitch(word)) {
      if (HasPathForm(word) || NamesAnEntry(word)) {
        error = PathArgument(word, argument);
        if (error != kernel::kOk && (!NamesNoDrive(word, error) || HostHasEntry(hostCwd, FirstPart(word)))) {
          return std::nullopt;
        }
      } else if (HostHasEntry(hostCwd, word)) {
        error = kernel::kAccessDenied;
        return std::nullopt;
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace platform
