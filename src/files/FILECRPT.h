#pragma once
// FILECRPT: scrambling a file with a password. The scramble is its own inverse:
// a second run with the same password gives the earlier bytes back. It is an XOR with a
// key made from the password, which hides a file's content from a casual look; it is not
// encryption and protects nothing from someone who tries.

#include <array>
#include <cstdint>
#include <string>

#ifndef DOSUTIL_KEY_MIX_CONSTANT
#error "DOSUTIL_KEY_MIX_CONSTANT (the six bytes of KeyMixConstant) comes from the build"
#endif

namespace filecrpt {

// Mixed into the password to give the key. One fixed value for every build (a build
// setting), since a file scrambled under one value is restored only under the same value.
inline constexpr std::array<std::uint8_t, 6> KeyMixConstant = {DOSUTIL_KEY_MIX_CONSTANT};

// The largest block the file is rewritten in.
inline constexpr std::int64_t kMaxBlock = 4096;

// XORs the text in place with the key repeated from its first byte; nothing when either is
// empty. The key is not changed.
void XorWithKey(std::string& text, const std::string& key);

// The key for a password: byte k is password byte k XOR KeyMixConstant byte k mod 6.
std::string KeyForPassword(const std::string& password);

// The block length for a file of `length` bytes and a key of `keyLength` bytes: 4096 (or
// the whole file when shorter) less length mod keyLength, the whole file when that leaves
// nothing. Every block but the last has this length, and each block starts again with
// key byte 0, so scrambling and unscrambling cut the file at the same places.
std::int64_t BlockLength(std::int64_t length, std::int64_t keyLength);

// Scrambles the file through the module's file services. The scrambled file is written
// beside the original under a temporary name (dos/Temporaries.h), given the original's
// date, time, permissions and attributes, and renamed over it when complete, so that a
// failure or a stop leaves the original as it was. Only on a diskette too full to hold
// both is the file rewritten in place, with a record of the offset reached
// (dos/InPlaceRecord.h) that the next run over the file takes up, finishing it from there. A
// file that cannot be opened for reading and writing is left untouched; an empty file too.
// A block is written back only when it was read whole; a read or write that fails ends
// the run there. A request to end the program (rt/EndHold.h) stops it between blocks.
// Nothing is shown on the screen.
void ScrambleFile(const std::string& name, const std::string& password);

// Whether the file holds an in-place scramble that was stopped part-way (the next
// ScrambleFile finishes it): the offset it reached and the file's length.
bool InterruptedInPlace(const std::string& name, std::int64_t& offset, std::int64_t& length);

}  // namespace filecrpt
