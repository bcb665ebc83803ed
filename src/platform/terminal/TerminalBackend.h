#pragma once
// The real terminal: video memory shown by cell diffs, input parsed from the terminal's
// byte sequences, the terminal given back as it was found on every way out.

#include <memory>
#include <string>

#include "platform/pc/Backend.h"

namespace platform {

// Null with an error text when there is no usable terminal.
std::unique_ptr<Backend> MakeTerminalBackend(std::string& error);

}  // namespace platform
