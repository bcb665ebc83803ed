/*
 * Builds the message lines that need a drive letter or a number put in, and gives commands one way
 * to print an error and fail.
 */
#include "platform/interp/DosMessages.h"

#include "platform/kernel/DosKernel.h"
#include "platform/pc/TeletypeOutput.h"

namespace platform {

// Drive 2 gives the letter C. The empty default lets a caller tell that the code is no device
// condition.
std::string DeviceErrorText(int code, int drive) {
  const std::string letter(1, static_cast<char>('A' + drive));
  switch (code) {
    case kernel::kWriteProtected: return std::string(kWriteProtectErrorWriting) + letter;
    case kernel::kNotReady: return std::string(kNotReadyReading) + letter;
    case kernel::kWriteFault: return std::string(kWriteFaultWriting) + letter;
    case kernel::kReadFault: return std::string(kReadFaultReading) + letter;
    case kernel::kSectorNotFound: return std::string(kSectorNotFoundReading) + letter;
    case kernel::kGeneralFailure: return std::string(kGeneralFailureReading) + letter;
    default: return {};
  }
}

std::string VersionLine() { return std::string(kVersionText) + std::to_string(kernel::Version()) + ".00"; }

// Returning the status lets a command print and fail in one return statement, as RunSet does.
int FailWith(std::string_view message) {
  TeletypeWriteLine(message);
  return kCommandFailed;
}

}  // namespace platform
