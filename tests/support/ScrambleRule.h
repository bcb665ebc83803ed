#pragma once
// The scramble by its written rule, for files too long to spell out as known answers:
// key byte k = password byte k XOR 5A C3 1E 97 6B F4 (k mod 6); the file cut into blocks
// of min(4096, N) - N mod L bytes (the whole file when that is 0), each XORed with the key
// from its first byte. And the pseudo-random contents the tests scramble.

#include <algorithm>
#include <string>

namespace testsupport {

inline std::string ScrambledByTheRule(std::string data, const std::string& password) {
  static constexpr unsigned char kMix[6] = {0x5A, 0xC3, 0x1E, 0x97, 0x6B, 0xF4};
  const std::size_t n = data.size(), l = password.size();
  std::size_t block = std::min<std::size_t>(4096, n) - n % l;
  if (block == 0) block = n;
  for (std::size_t i = 0; i < n; ++i)
    data[i] = static_cast<char>(data[i] ^ password[(i % block) % l] ^ kMix[((i % block) % l) % 6]);
  return data;
}

// Pseudo-random bytes, the same for the same seed.
inline std::string Bytes(std::size_t n, unsigned seed) {
  std::string out(n, '\0');
  for (auto& c : out) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return out;
}

}  // namespace testsupport
