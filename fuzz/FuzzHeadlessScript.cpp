// The headless script on arbitrary text: parsing ends with a script or one error line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/headless/HeadlessScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::headless::Script script;
  std::string error;
  const bool parsed = platform::headless::ParseScript(text, script, error);
  if (!parsed && error.empty()) std::abort();
  return 0;
}
