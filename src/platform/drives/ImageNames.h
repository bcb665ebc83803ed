#pragma once
// Whether a medium path names an image file rather than a directory: an existing regular
// file or block device, or, when nothing is there yet, a name ending in .img, .ima, .vfd,
// .flp or .dsk (in either case).

#include <string>

namespace platform::drives {

bool NamesImage(const std::string& path);

}  // namespace platform::drives
