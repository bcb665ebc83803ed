/*
 * Converts directory entries between their 32 raw bytes and a struct, and file names between
 * "NAME.EXT" text and the 11-byte space-padded form. Packing refuses names that cannot be stored,
 * while unpacking does no checking. The checksum ties long-name entries to their short one and is
 * computed over the packed form.
 */
#include "platform/drives/fat/DirectoryEntry.h"

#include <cstring>

#include "platform/pc/AsciiCase.h"

namespace platform::fat {

namespace {

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// The lower bound must be tested first, since strchr would also find the terminating zero. Bytes
// from 0x80 up are allowed.
bool AllowedInName(unsigned char c) {
  return c >= 0x20 && c != 0x7F && !std::strchr("\"*+,./:;<=>?[\\]| ", c);
}

// Writes only the characters given; the padding comes from the caller's fill. A refused part may
// already have been partly written.
bool PackPart(std::string_view part, std::uint8_t* out, std::size_t room) {
  if (part.size() > room) return false;
  for (std::size_t i = 0; i < part.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(part[i]);
    if (c == 0 || !AllowedInName(c)) return false;
    out[i] = AsciiUpper(c);
  }
  return true;
}

}  // namespace

bool DirEntry::IsDot() const {
  static constexpr PackedName kDot = {'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  static constexpr PackedName kDotDot = {'.', '.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  return name == kDot || name == kDotDot;
}

DirEntry DecodeEntry(const std::uint8_t* raw) {
  DirEntry entry;
  std::memcpy(entry.name.data(), raw, 11);
  entry.attributes = raw[11];
  entry.caseFlags = raw[12];
  entry.createTenths = raw[13];
  entry.createTime = Get16(raw + 14);
  entry.createDate = Get16(raw + 16);
  entry.accessDate = Get16(raw + 18);
  entry.clusterHigh = Get16(raw + 20);
  entry.time = Get16(raw + 22);
  entry.date = Get16(raw + 24);
  entry.cluster = Get16(raw + 26);
  entry.size = Get16(raw + 28) | std::uint32_t{Get16(raw + 30)} << 16;
  return entry;
}

// Together the fields cover all 32 bytes, so decoding an entry, changing one field and encoding it
// again preserves the rest.
void EncodeEntry(const DirEntry& entry, std::uint8_t* raw) {
  std::memcpy(raw, entry.name.data(), 11);
  raw[11] = entry.attributes;
  raw[12] = entry.caseFlags;
  raw[13] = entry.createTenths;
  Put16(raw + 14, entry.createTime);
  Put16(raw + 16, entry.createDate);
  Put16(raw + 18, entry.accessDate);
  Put16(raw + 20, entry.clusterHigh);
  Put16(raw + 22, entry.time);
  Put16(raw + 24, entry.date);
  Put16(raw + 26, entry.cluster);
  Put16(raw + 28, entry.size & 0xFFFF);
  Put16(raw + 30, entry.size >> 16);
}

bool PackName(std::string_view name, PackedName& packed) {
  packed.fill(' ');
  // Handled apart because the split below would find an empty base and refuse them.
  if (name == "." || name == "..") {
    std::memcpy(packed.data(), name.data(), name.size());
    return true;
  }
  // Splits at the first dot. In "A.B.C" the extension becomes "B.C", which is refused for its dot.
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty()) return false;  // "NAME." is NAME without an extension
  if (!PackPart(base, packed.data(), 8) || !PackPart(extension, packed.data() + 8, 3)) return false;
  // Otherwise the stored entry would read as deleted. UnpackName reverses this.
  if (packed[0] == kEntryDeleted) packed[0] = kEntryE5;
  return true;
}

std::string UnpackName(const PackedName& packed) {
  std::string name;
  // Stops at the first space, so "README  TXT" gives "README.TXT".
  for (std::size_t i = 0; i < 8 && packed[i] != ' '; ++i) name += static_cast<char>(packed[i]);
  if (!name.empty() && static_cast<std::uint8_t>(name[0]) == kEntryE5) name[0] = static_cast<char>(kEntryDeleted);
  if (packed[8] != ' ') {
    name += '.';
    for (std::size_t i = 8; i < 11 && packed[i] != ' '; ++i) name += static_cast<char>(packed[i]);
  }
  return name;
}

std::uint8_t LongNameChecksum(const PackedName& packed) {
  std::uint8_t sum = 0;
  // Rotates the sum right by one bit, then adds the byte modulo 256: sum 0x41 and byte 0x42 give
  // 0x80 + 0x20 + 0x42 = 0xE2. The rotation makes the order of the characters matter.
  for (const std::uint8_t byte : packed) sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + byte);
  return sum;
}

}  // namespace platform::fat
