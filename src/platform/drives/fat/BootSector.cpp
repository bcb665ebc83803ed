#include "platform/drives/fat/BootSector.h"

#include <algorithm>
#include <cstring>

#include "platform/drives/fat/FatErrors.h"

namespace platform::fat {

namespace {

using Sector = std::array<std::uint8_t, kBootSectorBytes>;

std::uint16_t Get16(const Sector& s, std::size_t at) { return static_cast<std::uint16_t>(s[at] | s[at + 1] << 8); }
std::uint32_t Get32(const Sector& s, std::size_t at) {
  return std::uint32_t{Get16(s, at)} | std::uint32_t{Get16(s, at + 2)} << 16;
}
void Put16(Sector& s, std::size_t at, std::uint32_t v) {
  s[at] = static_cast<std::uint8_t>(v);
  s[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Sector& s, std::size_t at, std::uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}

// Prints the message at 0x5A through the video BIOS, waits for a key, then asks the BIOS to
// boot again.
constexpr std::uint8_t kBootCode[] = {
    0x31, 0xC0,        // xor ax, ax
    0x8E, 0xD8,        // mov ds, ax
    0xBE, 0x5A, 0x7C,  // mov si, 7C5Ah
    0xFC,              // cld
    0xBB, 0x07, 0x00,  // mov bx, 7
    0xAC,              // next: lodsb
    0x08, 0xC0,        //   or al, al
    0x74, 0x06,        //   jz wait
    0xB4, 0x0E,        //   mov ah, 0Eh
    0xCD, 0x10,        //   int 10h
    0xEB, 0xF5,        //   jmp next
    0x30, 0xE4,        // wait: xor ah, ah
    0xCD, 0x16,        //   int 16h
    0xCD, 0x19,        //   int 19h
};
constexpr std::size_t kCodeStart = 0x3E;
constexpr char kNotSystemDisk[] = "\r\nNon-system disk. Press a key to restart.\r\n";
static_assert(kCodeStart + sizeof kBootCode == 0x5A);

bool IsDos1Media(std::uint8_t media) { return media == 0xFE || media == 0xFC || media == 0xFF || media == 0xFD; }

// The DOS 1.x diskette a media byte names; of two with the same byte the one whose size
// is the image's.
const DisketteFormat* Dos1Format(std::uint8_t media, std::uint64_t imageBytes) {
  const DisketteFormat* found = nullptr;
  for (const DisketteFormat& format : DisketteFormats()) {
    if (format.bpb.media != media) continue;
    if (std::uint64_t{format.bpb.totalSectors} * format.bpb.bytesPerSector == imageBytes) return &format;
    if (!found) found = &format;
  }
  return found;
}

}  // namespace

Bpb ParseBpb(const Sector& s) {
  Bpb bpb;
  bpb.bytesPerSector = Get16(s, 0x0B);
  bpb.sectorsPerCluster = s[0x0D];
  bpb.reservedSectors = Get16(s, 0x0E);
  bpb.fatCount = s[0x10];
  bpb.rootEntries = Get16(s, 0x11);
  bpb.totalSectors = Get16(s, 0x13);
  bpb.media = s[0x15];
  bpb.sectorsPerFat = Get16(s, 0x16);
  bpb.sectorsPerTrack = Get16(s, 0x18);
  bpb.heads = Get16(s, 0x1A);
  bpb.hiddenSectors = Get32(s, 0x1C);
  if (bpb.totalSectors == 0) bpb.totalSectors = Get32(s, 0x20);
  return bpb;
}

int ReadLayout(ImageDevice& device, Layout& layout) {
  Sector sector{};
  if (const int error = device.Read(0, sector.data(), sector.size())) return error;
  if (const std::optional<Layout> fromBpb = LayoutOf(ParseBpb(sector)); fromBpb && fromBpb->bpb.media >= 0xF0) {
    layout = *fromBpb;
    return kOk;
  }
  std::uint8_t fatStart[3];
  if (const int error = device.Read(kBootSectorBytes, fatStart, sizeof fatStart)) return error;
  if (!IsDos1Media(fatStart[0]) || fatStart[1] != 0xFF || fatStart[2] != 0xFF) return kGeneralFailure;
  const DisketteFormat* format = Dos1Format(fatStart[0], device.Size());
  if (!format) return kGeneralFailure;
  const std::optional<Layout> fromMedia = LayoutOf(format->bpb);
  if (!fromMedia) return kGeneralFailure;
  layout = *fromMedia;
  return kOk;
}

Sector BuildBootSector(const Layout& layout, std::uint32_t serial, std::string_view label) {
  Sector s{};
  const Bpb& bpb = layout.bpb;
  s[0] = 0xEB;
  s[1] = kCodeStart - 2;
  s[2] = 0x90;
  std::memcpy(&s[3], "DOSUTIL ", 8);
  Put16(s, 0x0B, bpb.bytesPerSector);
  s[0x0D] = bpb.sectorsPerCluster;
  Put16(s, 0x0E, bpb.reservedSectors);
  s[0x10] = bpb.fatCount;
  Put16(s, 0x11, bpb.rootEntries);
  if (bpb.totalSectors <= 0xFFFF) {
    Put16(s, 0x13, bpb.totalSectors);
  } else {
    Put32(s, 0x20, bpb.totalSectors);
  }
  s[0x15] = bpb.media;
  Put16(s, 0x16, bpb.sectorsPerFat);
  Put16(s, 0x18, bpb.sectorsPerTrack);
  Put16(s, 0x1A, bpb.heads);
  Put32(s, 0x1C, bpb.hiddenSectors);
  s[0x24] = bpb.media == 0xF8 ? 0x80 : 0x00;  // BIOS drive number: a hard disk or diskette
  s[0x26] = 0x29;                                                  // the extended fields follow
  Put32(s, 0x27, serial);
  std::memset(&s[0x2B], ' ', 11);
  std::memcpy(&s[0x2B], label.data(), std::min<std::size_t>(label.size(), 11));
  std::memcpy(&s[0x36], layout.fatBits == 16 ? "FAT16   " : "FAT12   ", 8);
  std::memcpy(&s[kCodeStart], kBootCode, sizeof kBootCode);
  std::memcpy(&s[kCodeStart + sizeof kBootCode], kNotSystemDisk, sizeof kNotSystemDisk);
  s[510] = 0x55;
  s[511] = 0xAA;
  return s;
}

}  // namespace platform::fat
