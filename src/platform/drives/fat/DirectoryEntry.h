#pragma once
// The 32-byte directory entry: its fields, the packed 8.3 name (8 + 3 bytes, blank-padded),
// and the long-name entries other systems put in front of it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::fat {

inline constexpr std::size_t kEntryBytes = 32;
inline constexpr std::uint8_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04, kAttrVolume = 0x08,
                              kAttrDirectory = 0x10, kAttrArchive = 0x20;
inline constexpr std::uint8_t kAttrLongName = 0x0F;  // read-only, hidden, system and volume at once
inline constexpr std::uint8_t kEntryDeleted = 0xE5;  // first name byte of a deleted entry
inline constexpr std::uint8_t kEntryEnd = 0x00;      // first name byte: nothing follows
inline constexpr std::uint8_t kEntryE5 = 0x05;       // stands for a first name byte of E5h

using PackedName = std::array<std::uint8_t, 11>;

struct DirEntry {
  PackedName name{};
  std::uint8_t attributes = 0;
  std::uint8_t caseFlags = 0;  // lower-case base and extension, as other systems mark them
  std::uint8_t createTenths = 0;
  std::uint16_t createTime = 0, createDate = 0, accessDate = 0;
  std::uint16_t clusterHigh = 0;
  std::uint16_t time = 0, date = 0;
  std::uint16_t cluster = 0;
  std::uint32_t size = 0;

  bool IsDirectory() const { return attributes & kAttrDirectory; }
  bool IsVolume() const { return (attributes & kAttrVolume) && !IsLongName(); }
  bool IsLongName() const { return (attributes & 0x3F) == kAttrLongName; }
  bool IsDot() const;  // "." or ".."
};

DirEntry DecodeEntry(const std::uint8_t* raw);
void EncodeEntry(const DirEntry& entry, std::uint8_t* raw);

// "NAME.EXT" into its packed form, capitals for small letters; false when it is no valid
// 8.3 name (empty, too long, a second dot, a blank, wildcards or characters DOS does not
// allow). "." and ".." are packed as they stand.
bool PackName(std::string_view name, PackedName& packed);
// The packed name as "NAME.EXT" (no dot without an extension), E5h restored.
std::string UnpackName(const PackedName& packed);
// The checksum a long-name entry carries of the short name it belongs to.
std::uint8_t LongNameChecksum(const PackedName& packed);
inline std::uint8_t LongNameChecksumOf(const std::uint8_t* raw) { return raw[13]; }
// A long-name entry in use, from its raw 32 bytes.
inline bool IsLiveLongName(const std::uint8_t* raw) {
  return raw[0] != kEntryDeleted && raw[0] != kEntryEnd && (raw[11] & 0x3F) == kAttrLongName;
}

}  // namespace platform::fat
