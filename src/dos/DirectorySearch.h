#pragma once
// The system's directory search (find first, find next) into a transfer area of the
// caller's own, under the service guard: a drive that is not ready or cannot be read ends
// the search without any prompt.

#include <cstdint>
#include <string>

namespace dos {

// What the system leaves in the transfer area for each entry found.
struct SearchArea {
  std::uint8_t attribute = 0;
  std::uint16_t time = 0;  // packed directory time
  std::uint16_t date = 0;  // packed directory date
  std::uint32_t size = 0;  // 2 GiB and more shows as 2,147,483,647
  std::string name;        // base name, and "." and the extension when there is one
  std::uint64_t reserved = 0;  // the system's own record of where the search stands
};

// The status of a search request, as the system answers it: 0 an entry was found, 2 or 18
// nothing (more) matches, 3 no such path; 83 when a critical error failed the request (its
// error number is then in the error state).
inline constexpr int kSearchFound = 0;
inline constexpr int kSearchNoMoreFiles = 18;
inline constexpr int kSearchFailedOnCriticalError = 83;

// Normal files always match; hidden, system and directory entries only when their bit is
// in the mask.
int FindFirstEntry(const std::string& spec, std::uint8_t attributeMask, SearchArea& area);
int FindNextEntry(SearchArea& area);

}  // namespace dos
