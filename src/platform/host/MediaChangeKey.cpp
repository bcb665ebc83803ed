#include "platform/host/MediaChangeKey.h"

#include <cstdlib>
#include <string>

#include "platform/drives/MediaSlots.h"
#include "platform/drives/MediaStateFile.h"
#include "platform/drives/MediaTitle.h"
#include "platform/host/MediaStateTemporary.h"
#include "platform/pc/Backend.h"
#include "platform/pc/KeyboardBuffer.h"

namespace platform {

namespace {

constexpr PcKey kCtrlF4{0, 97};
constexpr PcKey kCtrlBackslash{28, 0};

bool ChangeOnKey(PcKey key) {
  if (!(key == kCtrlF4) && !(key == kCtrlBackslash)) return false;
  const int drive = drives::ChangeKeyDrive();
  // The drive is looked up at each key press; a negative answer means there is none to change.
  if (drive < 0) return false;
  drives::NextMedium(drive);
  SetTerminalTitle(drives::MediaTitle());
  return true;
}

// The file the programs the module runs share the slots through (MediaSlots.h).
void ShareMediaState() {
  const std::string path = MakeMediaStateTemporary();
  if (path.empty()) return;
  // Child processes inherit the variable, which tells them the file's path.
  setenv(drives::kMediaStateVariable, path.c_str(), 1);
  drives::UseMediaStateFile(path);
}

}  // namespace

void InstallMediaChangeKey() {
  if (drives::ChangeKeyDrive() < 0) {
    keyboard::SetKeyFilter(nullptr);
    return;
  }
  keyboard::SetKeyFilter(ChangeOnKey);
  ShareMediaState();
  SetTerminalTitle(drives::MediaTitle());
}


}  // namespace platform
