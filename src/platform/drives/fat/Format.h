#pragma once
// A fresh FAT file system: the layout of a diskette format or of a hard-disk-like image,
// and the writing of its boot sector, FATs and empty root directory.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/drives/fat/Geometry.h"
#include "platform/drives/fat/ImageDevice.h"

namespace platform::fat {

inline constexpr std::uint64_t kMaxHardDiskImageBytes = 32ull * 1024 * 1024;

// The layout of a diskette format by its capacity name ("1.44M"), if there is one.
std::optional<Layout> DisketteLayout(std::string_view name);
// The layout of a hard-disk-like image of that many bytes (64 KiB to 32 MiB): media F8h,
// 512 root entries, FAT16 from 8,400 sectors on (FAT12 below), as few sectors per cluster
// as the FAT allows.
std::optional<Layout> HardDiskLayout(std::uint64_t bytes);
// The image size a layout needs.
inline std::uint64_t ImageBytes(const Layout& layout) { return layout.SectorOffset(layout.bpb.totalSectors); }

// Writes a fresh file system over the start of the device: the boot sector, the other
// reserved sectors zeroed, every FAT copy with only its first two entries taken, an empty
// root directory (holding the label as its volume entry when one is given). The clusters
// are left as they are. kSectorNotFound when the device is smaller than the layout.
int WriteFileSystem(ImageDevice& device, const Layout& layout, std::uint32_t serial, std::string_view label = {});

}  // namespace platform::fat
