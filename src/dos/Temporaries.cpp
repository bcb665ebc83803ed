#include "dos/Temporaries.h"

#include <vector>

#include "dos/PathArea.h"
#include "dos/ServiceErrorState.h"
#include "dos/ServiceGuard.h"
#include "platform/kernel/DosKernel.h"

namespace dos {

namespace kernel = platform::kernel;

namespace {

constexpr const char* kPrefix = "~DU";
constexpr const char* kExtension = ".$$$";
constexpr int kDigits = 5;
constexpr int kMostTemporaries = 99999;
constexpr const char* kSearchPattern = "~DU?????.$$$";
constexpr std::uint8_t kTemporaryAttributes = kernel::kAttrHidden | kernel::kAttrSystem;

std::string TemporaryName(int number) {
  std::string digits = std::to_string(number);
  digits.insert(0, static_cast<std::size_t>(kDigits) - digits.size(), '0');
  return kPrefix + digits + kExtension;
}

}  // namespace

bool IsModuleTemporary(const std::string& name) {
  if (name.size() != 12 || name.compare(0, 3, kPrefix) != 0 || name.compare(8, 4, kExtension) != 0) return false;
  for (std::size_t i = 3; i < 8; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

std::string FreeTemporaryName(const std::string& directory) {
  if (directory.size() + 12 > kMaxPathLength) return {};
  std::string free;
  RunService([&](ServiceGuard& guard) {
    for (int n = 1; n <= kMostTemporaries; ++n) {
      const std::string candidate = directory + TemporaryName(n);
      std::uint8_t attributes = 0;
      const int code = guard.Call([&] { return kernel::GetAttributes(candidate, attributes); });
      if (code == kernel::kFileNotFound) {
        free = candidate;
        return;
      }
      if (code != kernel::kOk) return;  // the directory cannot be read
    }
  });
  return free;
}

void RemoveModuleTemporaries(const std::string& directory) {
  if (directory.size() + 12 > kMaxPathLength) return;
  const std::uint16_t error = DosErrorNumber;
  RunService([&](ServiceGuard& guard) {
    std::vector<std::string> found;
    kernel::FindData entry;
    for (int code = guard.Call([&] { return kernel::FindFirst(directory + kSearchPattern, kTemporaryAttributes, entry); });
         code == kernel::kOk; code = guard.Call([&] { return kernel::FindNext(entry); })) {
      if ((entry.attributes & (kernel::kAttrReadOnly | kernel::kAttrDirectory)) == 0 && IsModuleTemporary(entry.name))
        found.push_back(entry.name);
    }
    for (const std::string& name : found) guard.Call([&] { return kernel::Delete(directory + name); });
  });
  DosErrorNumber = error;  // a clean-up changes nothing of what the caller reports
}

void ReplaceFile(const std::string& from, const std::string& to) {
  RunService([&](ServiceGuard& guard) {
    const int code = guard.Call([&] { return kernel::ReplaceFile(from, to); });
    if (code != kernel::kOk) RecordDosError(code);
  });
}

}  // namespace dos
