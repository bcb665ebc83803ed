/*
 * Builds and recognizes the numbered temporary names, and finds a free one by asking for the
 * attributes of each candidate in turn.
 */
#include "platform/kernel/TemporaryNames.h"

#include "platform/kernel/DosKernel.h"

namespace platform::kernel {

namespace {

constexpr const char* kPrefix = "~DU";
constexpr const char* kExtension = ".$$$";
constexpr int kDigits = 5;
constexpr int kMostTemporaries = 99999;

std::string TemporaryName(int number) {
  std::string digits = std::to_string(number);
  // Pads to five digits, 42 to 00042. The number must not have more digits than kDigits, or the
  // unsigned subtraction wraps; kMostTemporaries keeps to that.
  digits.insert(0, static_cast<std::size_t>(kDigits) - digits.size(), '0');
  return kPrefix + digits + kExtension;
}

}  // namespace

bool IsTemporaryName(const std::string& name) {
  if (name.size() != 12 || name.compare(0, 3, kPrefix) != 0 || name.compare(8, 4, kExtension) != 0) return false;
  for (std::size_t i = 3; i < 8; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

int FreeTemporaryPath(const std::string& directory, std::string& path) {
  for (int n = 1; n <= kMostTemporaries; ++n) {
    const std::string candidate = directory + TemporaryName(n);
    std::uint8_t attributes = 0;
    // Only "file not found" means free; success means taken, and any other code ends the search.
    const int code = GetAttributes(candidate, attributes);
    if (code == kFileNotFound) {
      path = candidate;
      return kOk;
    }
    if (code != kOk) return code;
  }
  return kFileExists;
}

}  // namespace platform::kernel
