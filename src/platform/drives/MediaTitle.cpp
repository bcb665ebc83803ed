#include "platform/drives/MediaTitle.h"

#include "platform/drives/DosCodes.h"
#include "platform/drives/MediaSlots.h"

namespace platform::drives {

namespace {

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

}  // namespace

std::string MediaTitle() {
  std::string title = "dosutil";
  bool first = true;
  for (int drive = 0; drive < kDriveLetters; ++drive) {
    if (MediaCountOf(drive) < 2) continue;
    const std::string medium = CurrentMediumOf(drive);
    title += first ? " - " : "  ";
    first = false;
    title += DriveName(drive) + " " + (medium.empty() ? "no diskette" : TitleName(medium)) + " (" +
             std::to_string(CurrentSlotOf(drive) + 1) + "/" + std::to_string(MediaCountOf(drive)) + ")";
  }
  return title;
}

}  // namespace platform::drives
