/*
 * Builds the rename block and converts names between text and its blank-padded fields.
 * NewRenameFcb leaves the drive and both name fields zero, and BlockToName trims blanks but not
 * zeros, so a field needs NameToBlock first.
 */
#include "dos/RenameFcb.h"

namespace dos {

RenameFcb NewRenameFcb() {
  RenameFcb block{};
  block[fcb::kMarker] = fcb::kExtendedMarker;
  block[fcb::kAttribute] = fcb::kDirectorySearch;
  return block;
}

void NameToBlock(const std::string& name, std::uint8_t* field) {
  for (std::size_t i = 0; i < kFcbNameSize; ++i) field[i] = ' ';
  std::size_t position = 0;
  // "A.B" gives "A", seven blanks, "B" and two blanks; BlockToName turns that back into "A.B".
  for (const char c : name) {
    if (c == '.') {
      position = kFcbExtensionStart;
      continue;
    }
    if (position < kFcbNameSize) field[position] = static_cast<std::uint8_t>(c);
    ++position;
  }
}

namespace {
std::string Trimmed(const std::uint8_t* bytes, std::size_t count) {
  std::string text(reinterpret_cast<const char*>(bytes), count);
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}
}  // namespace

std::string BlockToName(const std::uint8_t* field) {
  std::string name = Trimmed(field, kFcbExtensionStart);
  const std::string extension = Trimmed(field + kFcbExtensionStart, kFcbNameSize - kFcbExtensionStart);
  if (!extension.empty()) name += "." + extension;
  return name;
}

}  // namespace dos
