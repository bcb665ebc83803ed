#pragma once
// DOS directory-search matching: a pattern and a name are compared in their 11-byte
// directory-entry form (8 bytes of name, 3 of extension, blank-padded). In the pattern,
// "*" fills the rest of its part with "?", and "?" matches any character or the padding,
// so "*.*" matches every name, "*" only names without an extension, "A?.TXT" both A.TXT
// and AB.TXT. Names are compared without regard to the case of A-Z.

#include <array>
#include <cstdint>
#include <string_view>

namespace platform::kernel {

using EntryForm = std::array<char, 11>;

// The 11-byte form of a pattern or a name. Characters of a part beyond its length are
// dropped, as the FCB form does; "." and ".." keep their dots in the name part.
EntryForm ToEntryForm(std::string_view name);

bool HasWildcards(std::string_view pattern);
bool WildcardMatches(std::string_view pattern, std::string_view name);
// The same with the pattern already in entry form (for one pattern against many names).
bool EntryFormMatches(const EntryForm& pattern, std::string_view name);

// The attribute mask rule of a search: normal files (also read-only and archive) always
// match; an entry with the hidden, system or directory bit matches only when each of
// those bits it has is in the mask; volume labels never come from a host directory.
bool AttributesMatch(std::uint8_t entryAttributes, std::uint8_t searchMask);

}  // namespace platform::kernel
