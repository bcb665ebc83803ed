#pragma once
// The 44-byte extended file control block of a directory rename: the old and the new name
// in the blank-padded 8 + 3 form, the drive, and the attribute that lets directories match.

#include <array>
#include <cstdint>
#include <string>

namespace dos {

inline constexpr std::size_t kRenameFcbSize = 44;
inline constexpr std::size_t kFcbNameSize = 11;  // 8 name bytes, 3 extension bytes
inline constexpr std::size_t kFcbExtensionStart = 8;

namespace fcb {
inline constexpr std::size_t kMarker = 0;        // FFh: an extended block
inline constexpr std::size_t kAttribute = 6;     // search attribute
inline constexpr std::size_t kDrive = 7;         // A = 1
inline constexpr std::size_t kOldName = 8;
inline constexpr std::size_t kNewName = 24;
inline constexpr std::uint8_t kExtendedMarker = 0xFF;
// Directory, system and hidden entries match.
inline constexpr std::uint8_t kDirectorySearch = 0x16;
}  // namespace fcb

using RenameFcb = std::array<std::uint8_t, kRenameFcbSize>;

// A zeroed block with the extended marker and the directory search attribute.
RenameFcb NewRenameFcb();

// Puts a name into an 11-byte name-and-extension field: blanks first, then the characters
// one by one; a "." moves to the first extension byte and is not copied, a name part longer
// than 8 runs on into the extension. Characters that would fall past the field are dropped.
// No letter case is changed.
void NameToBlock(const std::string& name, std::uint8_t* field);

// The name a field stands for: the name bytes and, when the extension is not blank, a "."
// and the extension bytes, trailing blanks of each dropped.
std::string BlockToName(const std::uint8_t* field);

}  // namespace dos
