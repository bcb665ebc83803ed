#pragma once
// Whether a file exists and how long it is, from a directory search that finds read-only,
// hidden, system and archive files but not directories or volume labels.

#include <cstdint>
#include <string>

namespace dos {

// Search attribute of the queries: read-only, hidden, system and archive (27h).
inline constexpr std::uint8_t kFileSearchAttributes = 0x27;

// -1 when a file of that name exists, 0 when not (also 0 after any failure, which is
// recorded; a file that is simply not there leaves the error state clear).
int FileExists(const std::string& path);

// The file's size as its directory entry shows it (2 GiB and more as 2,147,483,647),
// or -1 when it cannot be found or a failure occurs.
std::int32_t FileSize(const std::string& path);

}  // namespace dos
