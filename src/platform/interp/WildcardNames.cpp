/*
 * Works on names in the kernel's fixed-width entry form, where name and extension have set places,
 * so wildcards are settled place by place without parsing dots.
 */
#include "platform/interp/WildcardNames.h"

#include "platform/kernel/Wildcard.h"

namespace platform {

namespace {

constexpr std::size_t kNameBytes = 8;

std::string Trimmed(std::string_view part) {
  const std::size_t end = part.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(part.substr(0, end + 1));
}

}  // namespace

std::string MapWildcardName(std::string_view name, std::string_view pattern) {
  const kernel::EntryForm source = kernel::ToEntryForm(name);
  kernel::EntryForm target = kernel::ToEntryForm(pattern);
  for (std::size_t i = 0; i < target.size(); ++i) {
    // A place past the end of the source's part brings in a blank, which Trimmed removes below.
    if (target[i] == '?') target[i] = source[i];
  }
  const std::string_view form(target.data(), target.size());
  const std::string base = Trimmed(form.substr(0, kNameBytes));
  const std::string extension = Trimmed(form.substr(kNameBytes));
  // Without an extension no dot is written either.
  return extension.empty() ? base : base + "." + extension;
}

bool MatchesEveryName(std::string_view pattern) {
  for (const char c : kernel::ToEntryForm(pattern)) {
    if (c != '?') return false;
  }
  return true;
}

}  // namespace platform
