// The drive lists (DOSUTIL_DRIVES, --drive) and the config file on arbitrary text: parsing
// ends with a mapping or an error line, and a parsed list formats back to the same list.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives/DriveOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<platform::drives::DriveMapping> mappings;
  if (platform::ParseDriveList(text, "/base", mappings).empty()) {
    std::vector<platform::drives::DriveMapping> again;
    if (!platform::ParseDriveList(platform::FormatDriveList(mappings), "/base", again).empty()) std::abort();
    if (again != mappings) std::abort();  // every field: media, slot, blanks at the ends
  }
  platform::ConfigContents contents;
  platform::ParseConfigText(text, "/base", "fuzz.conf", contents);
  if (contents.programs.size() != contents.programPlaces.size()) std::abort();
  return 0;
}
