/*
 * Answers two questions about a path with one directory search each. Both place the path in the
 * shared path area, search under the service guard and translate the system's code; a refused path
 * leaves the initial result standing.
 */
#include "dos/FileQueries.h"

#include "dos/ServiceErrorState.h"
#include "dos/PathArea.h"
#include "dos/ServiceGuard.h"
#include "platform/kernel/DosKernel.h"

namespace dos {

namespace kernel = platform::kernel;

namespace {

// Searches for the first entry matching the path; the system's answer.
int FindFile(ServiceGuard& guard, kernel::FindData& found) {
  return guard.Call([&] { return kernel::FindFirst(AsciizPath(), kFileSearchAttributes, found); });
}

}  // namespace

int FileExists(const std::string& path) {
  int result = 0;
  RunService([&](ServiceGuard& guard) {
    if (!PathToAsciiz(path)) return;
    kernel::FindData found;
    const int code = FindFile(guard, found);
    // Not found is an ordinary answer here and goes unrecorded, whereas FileSize records it.
    if (code == kernel::kOk) {
      result = -1;
    } else if (code != kernel::kFileNotFound) {
      RecordDosError(code);
    }
  });
  return result;
}

std::int32_t FileSize(const std::string& path) {
  std::int32_t result = -1;
  RunService([&](ServiceGuard& guard) {
    if (!PathToAsciiz(path)) return;
    kernel::FindData found;
    const int code = FindFile(guard, found);
    if (code != kernel::kOk) {
      RecordDosError(code);
      return;
    }
    constexpr std::uint32_t kLargestSize = 2147483647;
    // Capped before the cast, since 3,000,000,000 does not fit a signed 32-bit number.
    result = static_cast<std::int32_t>(found.size < kLargestSize ? found.size : kLargestSize);
  });
  return result;
}

}  // namespace dos
