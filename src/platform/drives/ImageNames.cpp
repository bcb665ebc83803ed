/*
 * Tells image files from other paths by asking the host first, and goes by the name only when stat
 * fails.
 */
#include "platform/drives/ImageNames.h"

#include <sys/stat.h>

#include <array>
#include <string_view>

#include "platform/pc/AsciiCase.h"

namespace platform::drives {

namespace {

bool EndsWithImageSuffix(const std::string& path) {
  static constexpr std::array<std::string_view, 5> kSuffixes = {".img", ".ima", ".vfd", ".flp", ".dsk"};
  for (const std::string_view suffix : kSuffixes)
    if (path.size() >= suffix.size() && SameIgnoringCase(std::string_view(path).substr(path.size() - suffix.size()), suffix))
      return true;
  return false;
}

}  // namespace

bool NamesImage(const std::string& path) {
  struct stat info;
  // An existing directory named disk.img answers false here, without a look at its suffix.
  if (stat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode) || S_ISBLK(info.st_mode);
  return EndsWithImageSuffix(path);
}

}  // namespace platform::drives
