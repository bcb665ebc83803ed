/*
 * Splits the scanner's argument by position: letter, colon, at most one backslash, then a bare
 * name; the argument struct is written only once every check has passed.
 */
#include "ScanArgument.h"

#include "platform/pc/AsciiCase.h"

namespace brisanot {

bool ParseScanArgument(std::string_view text, ScanArgument& argument) {
  if (text.size() < 3 || text[1] != ':') return false;
  const char letter = platform::AsciiUpper(text[0]);
  if (letter < 'A' || letter > 'Z') return false;
  std::string_view name = text.substr(2);
  if (!name.empty() && name.front() == '\\') name.remove_prefix(1);
  if (name.empty() || name.find_first_of("\\/:") != std::string_view::npos) return false;
  argument.drive = letter;
  argument.listFile = std::string(name);
  return true;
}

}  // namespace brisanot
