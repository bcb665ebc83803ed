#pragma once
// Names of the PC's keys as the key check shows them: "a", "Enter", "Up", "Alt-C", "F1".

#include <string>

#include "platform/pc/KeyboardBuffer.h"

namespace platform {

// The key's name in code page 437 ("?" and the code for a key with no name).
std::string PcKeyName(PcKey key);
// The key in the PC's form: "ASCII 97", or "0, scan 72".
std::string PcKeyCode(PcKey key);

}  // namespace platform
