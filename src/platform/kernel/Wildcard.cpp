/*
 * Decides which directory entries a DOS search returns, by name and by attributes. Names and
 * patterns go through the same conversion to a fixed 11-byte form, so matching is a plain
 * comparison position by position. The attribute test is separate and looks at no name.
 */
#include "platform/kernel/Wildcard.h"

#include "platform/drives/ShortNames.h"
#include "platform/kernel/DosKernel.h"

namespace platform::kernel {

namespace {

constexpr std::size_t kNameBytes = 8;
constexpr std::size_t kExtensionBytes = 3;

// Fills one part (name or extension) of the entry form from text.
void FillPart(std::string_view text, char* part, std::size_t width) {
  for (std::size_t i = 0, out = 0; i < text.size() && out < width; ++i) {
    if (text[i] == '*') {
      while (out < width) part[out++] = '?';
      return;
    }
    part[out++] = static_cast<char>(drives::UpperDosByte(static_cast<std::uint8_t>(text[i])));
  }
}

}  // namespace

EntryForm ToEntryForm(std::string_view name) {
  EntryForm form;
  form.fill(' ');
  // Without this case the split at the first dot would leave the name part blank.
  if (name == "." || name == "..") {
    for (std::size_t i = 0; i < name.size(); ++i) form[i] = '.';
    return form;
  }
  // The first dot splits, so "ab.c.d" becomes "AB" and "C.D".
  const std::size_t dot = name.find('.');
  FillPart(name.substr(0, dot), form.data(), kNameBytes);
  if (dot != std::string_view::npos) FillPart(name.substr(dot + 1), form.data() + kNameBytes, kExtensionBytes);
  return form;
}

bool HasWildcards(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

bool WildcardMatches(std::string_view pattern, std::string_view name) {
  return EntryFormMatches(ToEntryForm(pattern), name);
}

bool EntryFormMatches(const EntryForm& p, std::string_view name) {
  const EntryForm n = ToEntryForm(name);
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

bool AttributesMatch(std::uint8_t entryAttributes, std::uint8_t searchMask) {
  if (entryAttributes & kAttrVolume) return false;
  const std::uint8_t special = entryAttributes & (kAttrHidden | kAttrSystem | kAttrDirectory);
  // A hidden directory searched with only the directory bit in the mask leaves the hidden bit
  // over, so it is refused.
  return (special & ~searchMask) == 0;
}

}  // namespace platform::kernel
