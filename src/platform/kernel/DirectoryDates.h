#pragma once
// A directory's date and time, which DOS keeps in its entry and a whole-disk copy carries
// over (files take theirs through their handle, SetFileDateTime).

#include <cstdint>
#include <string>

namespace platform::kernel {

// Sets the last-written date and time (DOS packed, local time) of an existing directory.
// 3 when the path is no directory, 1 when the fields are not a date and time, 19 on a
// write-protected drive.
int SetDirectoryDateTime(const std::string& path, std::uint16_t date, std::uint16_t time);

}  // namespace platform::kernel
