/*
 * Prints the volume label line and, where there is one, the serial number line of a drive. The
 * label is found by a directory search for a volume entry, and finding none is a normal result,
 * while other errors print a message and end the call. The line count covers only lines of a
 * successful call, so it stays 0 on failure.
 */
#include "platform/interp/VolumeLines.h"

#include <cstdint>
#include <string>

#include "platform/interp/DosMessages.h"
#include "platform/kernel/DosKernel.h"
#include "platform/pc/TeletypeOutput.h"

namespace platform {

namespace {

constexpr std::string_view kVolumeInDrive = " Volume in drive ";
constexpr std::string_view kIsLabel = " is ";
constexpr std::string_view kNoLabel = " has no label";
constexpr std::string_view kSerialNumber = " Volume Serial Number is ";

// "1A2B-3C4D".
std::string SerialText(std::uint32_t serial) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string text;
  // Takes four bits at a time from the top; the digit at shift 16 is the fourth, so the dash
  // follows it.
  for (int shift = 28; shift >= 0; shift -= 4) {
    text += kHexDigits[(serial >> shift) & 0x0F];
    if (shift == 16) text += '-';
  }
  return text;
}

// The label as DOS shows it: its eleven characters without the 8.3 dot.
std::string LabelText(std::string name) {
  // Only a dot after eight full characters is dropped: "MYDISKLA.BEL" becomes "MYDISKLABEL".
  if (name.size() > 8 && name[8] == '.') name.erase(8, 1);
  return name;
}

}  // namespace

bool ShowVolumeLines(int drive, int& lines) {
  lines = 0;
  if (!kernel::DriveMapped(drive)) {
    TeletypeWriteLine(kInvalidDriveText);
    return false;
  }
  const std::string letter(1, static_cast<char>('A' + drive));
  kernel::FindData found;
  const int code = kernel::FindFirst(letter + ":\\*.*", kernel::kAttrVolume, found);
  if (code != kernel::kOk && code != kernel::kFileNotFound && code != kernel::kNoMoreFiles) {
    const std::string device = DeviceErrorText(code, drive);
    TeletypeWriteLine(device.empty() ? std::string(kInvalidDriveText) : device);
    return false;
  }
  const bool labelled = code == kernel::kOk && (found.attributes & kernel::kAttrVolume) != 0;
  TeletypeWriteLine(std::string(kVolumeInDrive) + letter +
                    (labelled ? std::string(kIsLabel) + LabelText(found.name) : std::string(kNoLabel)));
  lines = 1;
  std::uint32_t serial = 0;
  bool has = false;
  // The kernel call takes 0 as the current drive and 1 as A, so the index goes up by one. A
  // failure here just omits the line.
  if (kernel::GetVolumeSerial(drive + 1, serial, has) == kernel::kOk && has) {
    TeletypeWriteLine(std::string(kSerialNumber) + SerialText(serial));
    ++lines;
  }
  return true;
}

}  // namespace platform
