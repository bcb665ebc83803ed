#include "platform/interp/VolumeLines.h"

#include <string>

#include "platform/interp/DosMessages.h"
#include "platform/kernel/DosKernel.h"
#include "platform/pc/TeletypeOutput.h"

namespace platform {

namespace {

constexpr std::string_view kVolumeInDrive = " Volume in drive ";
constexpr std::string_view kIsLabel = " is ";
constexpr std::string_view kNoLabel = " has no label";

// The label as DOS shows it: its eleven characters without the 8.3 dot.
std::string LabelText(std::string name) {
  if (name.size() > 8 && name[8] == '.') name.erase(8, 1);
  return name;
}

}  // namespace

bool ShowVolumeLines(int drive) {
  if (!kernel::DriveMapped(drive)) {
    TeletypeWriteLine(kInvalidDriveSpecification);
    return false;
  }
  const std::string letter(1, static_cast<char>('A' + drive));
  kernel::FindData found;
  const int code = kernel::FindFirst(letter + ":\\*.*", kernel::kAttrVolume, found);
  if (code != kernel::kOk && code != kernel::kFileNotFound && code != kernel::kNoMoreFiles) {
    const std::string device = DeviceErrorText(code, drive);
    TeletypeWriteLine(device.empty() ? std::string(kInvalidDriveSpecification) : device);
    return false;
  }
  const bool labelled = code == kernel::kOk && (found.attributes & kernel::kAttrVolume) != 0;
  TeletypeWriteLine(std::string(kVolumeInDrive) + letter +
                    (labelled ? std::string(kIsLabel) + LabelText(found.name) : std::string(kNoLabel)));
  return true;
}

}  // namespace platform
