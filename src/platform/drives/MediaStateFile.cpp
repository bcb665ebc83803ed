/*
 * Exchanges the current slots with other programs through a small text file. WriteMediaState
 * replaces its contents from the slots in MediaSlots, and FollowMediaState reads it and hands each
 * well-formed line to PutSlotIn. Both do nothing until UseMediaStateFile has set a path.
 */
#include "platform/drives/MediaStateFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "platform/drives/DosCodes.h"
#include "platform/drives/HostFd.h"
#include "platform/drives/MediaSlots.h"

namespace platform::drives {

namespace {

constexpr std::size_t kLongestState = 512;

std::string& StateFile() {
  static std::string path;
  return path;
}

// "B=2" -> drive 1, slot 1; false for anything else.
bool ParseLine(std::string_view line, int& drive, int& slot) {
  if (line.size() < 3 || line[0] < 'A' || line[0] > 'Z' || line[1] != '=') return false;
  const auto number = ParseSlotNumber(line.substr(2));
  if (!number) return false;
  drive = line[0] - 'A';
  // The file counts from 1, the slots from 0; "B=0" gives -1, which PutSlotIn refuses.
  slot = *number - 1;
  return true;
}

}  // namespace

void UseMediaStateFile(const std::string& path) {
  StateFile() = path;
  WriteMediaState();
}

void WriteMediaState() {
  if (StateFile().empty()) return;
  std::string text;
  for (int drive = 0; drive < kDriveLetters; ++drive)
    if (MediaCountOf(drive) > 1) text += DriveName(drive).front() + ("=" + std::to_string(CurrentSlotOf(drive) + 1)) + "\n";
  // Without O_CREAT the file must already exist, otherwise nothing is written.
  const HostFd fd(open(StateFile().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.open()) return;
  const ssize_t written = write(fd.get(), text.data(), text.size());
  (void)written;  // a lost note only means the module keeps its own idea of the slots
}

bool FollowMediaState() {
  if (StateFile().empty()) return false;
  std::string text;
  {
    const HostFd fd(open(StateFile().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.open()) return false;
    char buffer[kLongestState];
    const ssize_t got = read(fd.get(), buffer, sizeof buffer);
    if (got <= 0) return false;
    text.assign(buffer, static_cast<std::size_t>(got));
  }
  bool changed = false;
  for (std::size_t at = 0; at < text.size();) {
    // A last line without a newline makes find answer npos; min turns that into the end of the
    // text.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    int drive = 0, slot = 0;
    // The call is made for each parsed line, even after an earlier one has set changed.
    if (ParseLine(std::string_view(text).substr(at, end - at), drive, slot)) changed |= PutSlotIn(drive, slot);
    at = end + 1;
  }
  return changed;
}

}  // namespace platform::drives
