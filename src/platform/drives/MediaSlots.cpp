#include "platform/drives/MediaSlots.h"

#include "platform/drives/DriveMap.h"

#include <sys/stat.h>

#include <array>
#include <cctype>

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
  if (Listener()) Listener()(drive);
  return slots.current;
}

void SetMediumChangeListener(MediumChangeListener listener) { Listener() = listener; }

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
