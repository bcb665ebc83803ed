#pragma once
// The boot sector: its BIOS parameter block read into a layout (or, for DOS 1.x diskettes
// that have none, the geometry their media byte stands for), and a fresh boot sector for a
// format.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/drives/fat/Geometry.h"
#include "platform/drives/fat/ImageDevice.h"

namespace platform::fat {

inline constexpr std::size_t kBootSectorBytes = 512;

// The BPB as it stands in a boot sector (the 32-bit sector count where the 16-bit one is 0).
Bpb ParseBpb(const std::array<std::uint8_t, kBootSectorBytes>& sector);

// The layout of the medium: from the BPB when its values are possible, else from the media
// byte at the start of the first FAT (FEh 160K, FCh 180K, FFh 320K, FDh 360K, the formats
// of DOS 1.x). kSectorNotFound when the image is too short for its boot sector or its
// FAT's first bytes, kGeneralFailure when neither gives a FAT file system.
int ReadLayout(ImageDevice& device, Layout& layout);

// A boot sector for a fresh file system: a jump, the BPB with its extended fields (serial
// number, label, "FAT12   " or "FAT16   "), a few bytes of code that say the disk is not a
// system disk, and the 55AAh signature.
std::array<std::uint8_t, kBootSectorBytes> BuildBootSector(const Layout& layout, std::uint32_t serial,
                                                           std::string_view label);

}  // namespace platform::fat
