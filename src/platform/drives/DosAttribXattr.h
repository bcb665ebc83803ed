#pragma once
// The user.DOSATTRIB extended attribute in which DOS-on-host tools keep the hidden,
// system and archive bits: either the text form "0x22" or the binary form (a text that
// may be empty, then a version and the attribute word, little-endian, aligned).

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::drives {

inline constexpr const char* kDosAttribName = "user.DOSATTRIB";

// The attribute bits a value holds; false when it is not in a form we know.
bool ParseDosAttrib(std::string_view value, std::uint8_t& attributes);
// The text form of the bits, as written back.
std::string FormatDosAttrib(std::uint8_t attributes);

// What a look for the attribute found: the bits, no attribute (none written, or a file
// system that keeps none), or no file of that name any more (removed since it was seen).
enum class DosAttribFound { kPresent, kAbsent, kGone };
// Reads the attribute of a host path (links followed when follow).
DosAttribFound ReadDosAttrib(const std::string& hostPath, bool follow, std::uint8_t& attributes);
// The same for the entry name of the open directory dirFd, which is dirRel beneath the
// drive's directory drivePath (put together into a host path only for kernels that cannot
// look the name up by directory).
DosAttribFound ReadDosAttribAt(int dirFd, std::string_view name, bool follow, std::string_view drivePath,
                               std::string_view dirRel, std::uint8_t& attributes);
// Writes it on an open file or directory; answers 0 or the host errno.
int WriteDosAttrib(int fd, std::uint8_t attributes);
int RemoveDosAttrib(int fd);

}  // namespace platform::drives
