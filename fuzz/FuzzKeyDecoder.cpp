// The key decoder on arbitrary terminal input, fed in pieces at arbitrary times: it must not
// crash, and once the bytes have had time to expire nothing is held back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/terminal/KeyDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the variant; the rest is cut where each byte below 8 stands,
  // each cut a pause of that many tens of milliseconds.
  platform::KeyDecoder decoder(data[0] & 1 ? platform::KeyVariant::kLinuxConsole : platform::KeyVariant::kXterm);
  std::int64_t now = 0;
  std::size_t start = 1;
  for (std::size_t i = 1; i <= size; ++i) {
    if (i < size && data[i] >= 8) continue;
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + start), i - start), now);
    if (i < size) now += 10 * data[i];
    decoder.Expire(now);
    start = i + 1;
  }
  decoder.Expire(now + 10000);
  if (decoder.Holding()) std::abort();  // held back for good
  decoder.TakeEvents();
  return 0;
}
