// The user.DOSATTRIB values other tools write, arbitrary bytes: parsing ends, and what it
// finds formats back to a value that parses to the same bits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/drives/DosAttribXattr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  std::uint8_t attributes = 0;
  if (!platform::drives::ParseDosAttrib(value, attributes)) return 0;
  std::uint8_t again = 0;
  if (!platform::drives::ParseDosAttrib(platform::drives::FormatDosAttrib(attributes), again)) std::abort();
  if (again != attributes) std::abort();
  return 0;
}
