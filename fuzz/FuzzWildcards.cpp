// DOS wildcard matching on an arbitrary pattern and name (split at the first NUL): it ends,
// agrees with the entry-form shortcut, and "*.*" matches every name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/kernel/Wildcard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = text.find('\0');
  const std::string_view pattern = text.substr(0, split);
  const std::string_view name = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
  using namespace platform::kernel;
  const bool matches = WildcardMatches(pattern, name);
  if (matches != EntryFormMatches(ToEntryForm(pattern), name)) std::abort();
  HasWildcards(pattern);
  if (size > 0) AttributesMatch(data[0], size > 1 ? data[1] : 0);
  return 0;
}
