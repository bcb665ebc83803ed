// The key decoder on arbitrary terminal input, fed in pieces at arbitrary times: it must not
// crash, and once the bytes have had time to expire nothing is held back. Then the same
// bytes inside a control string must give nothing at all.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/terminal/KeyDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the variant (and the kind of control string below); the rest is cut where each byte below 8 stands,
  // each cut a pause of that many tens of milliseconds.
  platform::KeyDecoder decoder(data[0] & 1   ? platform::KeyVariant::kLinuxConsole
                               : data[0] & 2 ? platform::KeyVariant::kSt
                                             : platform::KeyVariant::kXterm);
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
  // The same bytes as the body of a control string, whichever of its kinds and ends, are
  // passed over whole: they give no key and no mouse report.
  std::string body;
  for (std::size_t i = 1; i < size && body.size() + 1 < platform::KeyDecoder::kControlStringLimit; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c != '\x1b' && c != '\a' && c != '\x18' && c != '\x1a' && data[i] != 0x9C) body += c;
  }
  constexpr const char* kIntroducers[] = {"\x1bP", "\x1b]", "\x1bX", "\x1b^", "\x1b_"};
  const std::string string = kIntroducers[data[0] % 5] + body + (data[0] & 8 ? "\a" : "\x1b\\");
  now += 10000;
  decoder.Feed(string, now);
  decoder.Expire(now + 10000);
  if (!decoder.TakeEvents().empty() || decoder.Holding()) std::abort();  // a string leaked as input
  return 0;
}
