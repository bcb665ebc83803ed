#pragma once
// Code page 437 <-> Unicode. Bytes 0-31 and 127 map to their glyphs (the PC shows them so).

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

char32_t Cp437ToUnicode(std::uint8_t byte);
// The byte for a code point, or fallback when code page 437 has no such character.
std::uint8_t UnicodeToCp437(char32_t cp, std::uint8_t fallback = '?');
void AppendUtf8(std::string& out, char32_t cp);
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace platform
