#include "platform/interp/HostArguments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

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

}  // namespace

std::optional<std::vector<HostArgument>> HostArguments(const std::vector<std::string>& words,
                                                       const std::string& hostCwd, int& error) {
  std::vector<HostArgument> arguments;
  for (const std::string& word : words) {
    HostArgument argument{word, -1, false};
    if (!word.empty() && !IsSwitch(word)) {
      if (HasPathForm(word) || NamesAnEntry(word)) {
        bool exists = false;
        std::string hostPath;
        error = kernel::ResolveHostPath(word, hostPath, exists);
        if (error == kernel::kOk) {
          argument = HostArgument{hostPath, DriveOf(word), exists};
        } else if (!NamesNoDrive(word, error) || HostHasEntry(hostCwd, FirstPart(word))) {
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
