/*
 * Keeps for each drive letter a list of media and the index of the current one, in state shared by
 * the whole process. SetMediaOf only records a list; a later change goes through PutSlotIn, which
 * also calls InsertMedium. NextMedium adds the write to the shared state file, which PutSlotIn
 * leaves out.
 */
#include "platform/drives/MediaSlots.h"

#include <array>
#include <charconv>

#include "platform/drives/DosCodes.h"
#include "platform/drives/DriveMap.h"
#include "platform/drives/MediaStateFile.h"

namespace platform::drives {

namespace {

struct Slots {
  std::vector<std::string> media;
  int current = 0;
};

std::array<Slots, kDriveLetters>& AllSlots() {
  static std::array<Slots, kDriveLetters> slots;
  return slots;
}

int& LastUsed() {
  static int drive = -1;
  return drive;
}

bool Valid(int drive) { return drive >= 0 && drive < kDriveLetters; }

}  // namespace

void SetMediaOf(int drive, std::vector<std::string> media, int slot) {
  if (!Valid(drive)) return;
  // An index outside the list becomes 0, so current is a valid index whenever media is not empty.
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
  // LastUsed may be -1 or a drive whose list has since been replaced; the count is then checked
  // afresh and the scan below decides.
  if (MediaCountOf(LastUsed()) > 1) return LastUsed();
  for (int drive = 0; drive < kDriveLetters; ++drive)
    if (MediaCountOf(drive) > 1) return drive;
  return -1;
}

int NextMedium(int drive) {
  if (MediaCountOf(drive) < 2) return CurrentSlotOf(drive);
  // With three media, slot 2 gives (2 + 1) % 3 = 0.
  PutSlotIn(drive, (CurrentSlotOf(drive) + 1) % MediaCountOf(drive));
  WriteMediaState();
  return CurrentSlotOf(drive);
}

bool PutSlotIn(int drive, int slot) {
  if (!Valid(drive) || slot < 0 || slot >= MediaCountOf(drive) || slot == CurrentSlotOf(drive)) return false;
  // Set first, because CurrentMediumOf reads it to find the path for InsertMedium.
  AllSlots()[drive].current = slot;
  InsertMedium(drive, CurrentMediumOf(drive));
  return true;
}

std::optional<int> ParseSlotNumber(std::string_view text) {
  constexpr std::size_t kLongest = 4;
  if (text.empty() || text.size() > kLongest) return std::nullopt;
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars accepts a leading minus, hence the sign check; "2x" fails because end stops before
  // the x.
  if (error != std::errc() || end != text.data() + text.size() || text.front() == '-' || text.front() == '+')
    return std::nullopt;
  return number;
}

}  // namespace platform::drives
