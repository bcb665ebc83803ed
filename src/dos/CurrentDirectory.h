#pragma once
// The current directory of a drive, under the service guard.

#include <string>

namespace dos {

// "\" followed by the drive's current directory ("\" at its root); the empty text after
// any failure, with its error recorded. An empty drive text is the current drive.
std::string CurrentDirectory(const std::string& drive);

}  // namespace dos
