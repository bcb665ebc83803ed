#include "platform/drives/MediaSlots.h"

#include "platform/drives/DriveMap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace platform::drives {

namespace {

constexpr int kDrives = 26;

struct Slots {
  std::vector<std::string> media;
  int current = 0;
};

std::array<Slots, kDrives>& AllSlots() {
  static std::array<Slots, kDrives> slots;
  return slots;
}

int& LastUsed() {
  static int drive = -1;
  return drive;
}

std::string& StateFile() {
  static std::string path;
  return path;
}

void WriteState() {
  if (StateFile().empty()) return;
  std::string text;
  for (int drive = 0; drive < kDrives; ++drive)
    if (AllSlots()[drive].media.size() > 1)
      text += std::string(1, static_cast<char>('A' + drive)) + "=" + std::to_string(AllSlots()[drive].current + 1) + "\n";
  const int fd = open(StateFile().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  const ssize_t written = write(fd, text.data(), text.size());
  (void)written;  // a lost note only means the module keeps its own idea of the slots
  close(fd);
}

MediumChangeListener& Listener() {
  static MediumChangeListener listener = nullptr;
  return listener;
}

bool Valid(int drive) { return drive >= 0 && drive < kDrives; }

// The file name of a path, fit for a terminal's title: control characters (C0, DEL and, in
// UTF-8, C1), which could end the title and start a sequence of their own, become "?".
std::string TitleName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string shown;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
      shown += '?';
      ++i;
    } else {
      shown += c < 0x20 || c == 0x7F ? '?' : name[i];
    }
  }
  return shown;
}

bool EndsWithImageSuffix(const std::string& path) {
  static constexpr std::array<std::string_view, 5> kSuffixes = {".img", ".ima", ".vfd", ".flp", ".dsk"};
  for (const std::string_view suffix : kSuffixes) {
    if (path.size() < suffix.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < suffix.size(); ++i)
      same &= std::tolower(static_cast<unsigned char>(path[path.size() - suffix.size() + i])) == suffix[i];
    if (same) return true;
  }
  return false;
}

}  // namespace

void SetMediaOf(int drive, std::vector<std::string> media, int slot) {
  if (!Valid(drive)) return;
  if (slot < 0 || slot >= static_cast<int>(media.size())) slot = 0;
  AllSlots()[drive] = Slots{std::move(media), slot};
}

void ClearAllMedia() {
  for (Slots& slots : AllSlots()) slots = Slots{};
  LastUsed() = -1;
}

int MediaCountOf(int drive) { return Valid(drive) ? static_cast<int>(AllSlots()[drive].media.size()) : 0; }
int CurrentSlotOf(int drive) { return Valid(drive) ? AllSlots()[drive].current : 0; }

std::string CurrentMediumOf(int drive) {
  if (!Valid(drive) || AllSlots()[drive].media.empty()) return {};
  const std::string& medium = AllSlots()[drive].media[AllSlots()[drive].current];
  return medium == kEmptySlot ? std::string() : medium;
}

void NoteDriveUse(int drive) {
  if (MediaCountOf(drive) > 1) LastUsed() = drive;
}

int ChangeKeyDrive() {
  if (MediaCountOf(LastUsed()) > 1) return LastUsed();
  for (int drive = 0; drive < kDrives; ++drive)
    if (MediaCountOf(drive) > 1) return drive;
  return -1;
}

int NextMedium(int drive) {
  if (MediaCountOf(drive) < 2) return CurrentSlotOf(drive);
  Slots& slots = AllSlots()[drive];
  slots.current = (slots.current + 1) % static_cast<int>(slots.media.size());
  InsertMedium(drive, CurrentMediumOf(drive));
  WriteState();
  if (Listener()) Listener()(drive);
  return slots.current;
}

void SetMediumChangeListener(MediumChangeListener listener) { Listener() = listener; }

void UseMediaStateFile(const std::string& path) {
  StateFile() = path;
  WriteState();
}

bool FollowMediaState() {
  if (StateFile().empty()) return false;
  const int fd = open(StateFile().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  char buffer[512];
  const ssize_t got = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (got <= 0) return false;
  bool changed = false;
  const std::string text(buffer, static_cast<std::size_t>(got));
  for (std::size_t at = 0; at + 2 < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const int drive = text[at] - 'A';
    const int slot = std::atoi(text.c_str() + at + 2) - 1;
    at = end + 1;
    if (!Valid(drive) || slot < 0 || slot >= MediaCountOf(drive) || slot == AllSlots()[drive].current) continue;
    AllSlots()[drive].current = slot;
    InsertMedium(drive, CurrentMediumOf(drive));
    if (Listener()) Listener()(drive);
    changed = true;
  }
  return changed;
}

std::string MediaTitle() {
  std::string title = "dosutil";
  bool first = true;
  for (int drive = 0; drive < kDrives; ++drive) {
    if (MediaCountOf(drive) < 2) continue;
    const std::string medium = CurrentMediumOf(drive);
    title += first ? " - " : "  ";
    first = false;
    title += std::string(1, static_cast<char>('A' + drive)) + ": " + (medium.empty() ? "no diskette" : TitleName(medium)) +
             " (" + std::to_string(CurrentSlotOf(drive) + 1) + "/" + std::to_string(MediaCountOf(drive)) + ")";
  }
  return title;
}

bool NamesImage(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode) || S_ISBLK(info.st_mode);
  return EndsWithImageSuffix(path);
}

}  // namespace platform::drives
