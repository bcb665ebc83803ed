#pragma once
// UCASE: a to z in capitals, every other byte as it is.

#include <string>
#include <string_view>

#include "platform/pc/AsciiCase.h"

namespace rt {

inline std::string UCase(std::string_view text) { return platform::AsciiUpper(text); }
constexpr char UCase(char c) { return platform::AsciiUpper(c); }
constexpr unsigned char UCase(unsigned char c) { return platform::AsciiUpper(c); }

}  // namespace rt
