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
  const int drive = kernel::ChangeKeyDrive();
  if (drive < 0) return false;
  kernel::ChangeMedium(drive);
  SetTerminalTitle(kernel::MediaTitle());
  return true;
}

}  // namespace

void InstallMediaChangeKey() {
  if (kernel::ChangeKeyDrive() < 0) {
    keyboard::SetKeyFilter(nullptr);
    return;
  }
  keyboard::SetKeyFilter(ChangeOnKey);
  SetTerminalTitle(kernel::MediaTitle());
}

}  // namespace platform
