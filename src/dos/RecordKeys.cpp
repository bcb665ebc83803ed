#include "dos/RecordKeys.h"

#include "dos/InPlaceRecord.h"
#include "platform/kernel/DosKernel.h"

namespace dos {

namespace kernel = platform::kernel;

bool RecordKeyOf(const std::string& dosPath, RecordKey& key) {
  RecordKey found;
  if (kernel::RecordPlace(dosPath, found.medium, found.path) != kernel::kOk || found.medium.empty()) return false;
  key = found;
  return true;
}

std::string HashDigits(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits;
  for (std::uint64_t hash = BlockHash(text.data(), text.size()), i = 0; i < 16; ++i, hash >>= 4) digits += kHex[hash & 0xF];
  return digits;
}

std::string RecordFileName(std::string_view kind, const RecordKey& key) {
  return std::string(kind) + "-" + HashDigits(key.medium + "\n" + key.path) + ".record";
}

std::string Capitals(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string FileIdentity(const std::string& path) {
  std::string identity;
  return kernel::FileIdentityText(path, identity) == kernel::kOk ? identity : std::string();
}

}  // namespace dos
