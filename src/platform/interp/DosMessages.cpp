#include "platform/interp/DosMessages.h"

#include "platform/kernel/DosKernel.h"
#include "platform/pc/TeletypeOutput.h"

namespace platform {

std::string DeviceErrorText(int code, int drive) {
  const std::string letter(1, static_cast<char>('A' + drive));
  switch (code) {
    case kernel::kWriteProtected: return "Write protect error writing drive " + letter;
    case kernel::kNotReady: return "Not ready reading drive " + letter;
    case kernel::kWriteFault: return "Write fault error writing drive " + letter;
    case kernel::kReadFault: return "Read fault error reading drive " + letter;
    case kernel::kSectorNotFound: return "Sector not found reading drive " + letter;
    case kernel::kGeneralFailure: return "General failure reading drive " + letter;
    default: return {};
  }
}

std::string VersionLine() { return std::string(kVersionText) + std::to_string(kernel::Version()) + ".00"; }

int FailWith(std::string_view message) {
  TeletypeWriteLine(message);
  return kCommandFailed;
}

}  // namespace platform
