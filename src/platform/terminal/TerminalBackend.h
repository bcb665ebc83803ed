#pragma once
// The real terminal: video memory shown by cell diffs, input parsed from the terminal's
// byte sequences, the terminal given back as it was found on every way out.

#include <memory>
#include <string>

#include "platform/pc/Backend.h"

namespace platform {

// How bright foregrounds are sent: as the terminal is known to take them
// (TerminalCapabilities.h), or as the user says: bold (SGR 1 with 30-37) or bright (90-97).
enum class BrightChoice { kAuto, kBold, kBright };

// Null with an error text when there is no usable terminal.
std::unique_ptr<Backend> MakeTerminalBackend(std::string& error, BrightChoice bright = BrightChoice::kAuto);

}  // namespace platform
