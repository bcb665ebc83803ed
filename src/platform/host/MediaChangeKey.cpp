#include "platform/host/MediaChangeKey.h"

#include "platform/drives/MediaSlots.h"
#include "platform/pc/Backend.h"
#include "platform/pc/KeyboardBuffer.h"

namespace platform {

namespace {

constexpr PcKey kCtrlF4{0, 97};
constexpr PcKey kCtrlBackslash{28, 0};

bool ChangeOnKey(PcKey key) {
  if (!(key == kCtrlF4) && !(key == kCtrlBackslash)) return false;
  const int drive = drives::ChangeKeyDrive();
  if (drive < 0) return false;
  drives::NextMedium(drive);
  SetTerminalTitle(drives::MediaTitle());
  return true;
}

}  // namespace

void InstallMediaChangeKey() {
  if (drives::ChangeKeyDrive() < 0) {
    keyboard::SetKeyFilter(nullptr);
    return;
  }
  keyboard::SetKeyFilter(ChangeOnKey);
  SetTerminalTitle(drives::MediaTitle());
}

}  // namespace platform
