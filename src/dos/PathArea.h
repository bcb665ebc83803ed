#pragma once
// The path area the services hand to the system: a NUL-terminated copy of a counted path.

#include <array>
#include <string>

namespace dos {

inline constexpr std::size_t kMaxPathLength = 64;

// 64 characters and the terminating NUL.
using PathAreaBytes = std::array<char, kMaxPathLength + 1>;

// Copies a path (drive, directory and file name) into the path area with a NUL after it.
// A path that is empty, longer than 64 characters or holds a NUL byte (which would cut it
// short and name another file) is refused: error 64 is recorded, false is answered, and
// the area is left as it was.
bool PathToAsciiz(const std::string& path);

// The path last placed in the area, as the kernel calls take it.
std::string AsciizPath();
const PathAreaBytes& PathArea();

}  // namespace dos
