// libFuzzer target: a seed image changed by the input, mounted, and every request run over
// it. The input is a list of 4-byte changes (a 24-bit offset into the image, a byte); 1 to
// 3 bytes left over cut the image at the offset they spell. An input whose first byte is
// odd changes a small hard disk instead (fattest::SeedDisk: a partition table with a
// primary and a logical drive), offsets below 8 MiB falling on its two boot records: its
// table is read and every FAT partition found is exercised.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "unit/platform/fat/FatExercise.h"

namespace {

int FuzzDisk(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::uint8_t> seed = fattest::SeedDisk();
  if (seed.empty()) std::abort();
  std::vector<std::uint8_t> disk = seed;
  for (std::size_t i = 1; i + 4 <= size; i += 4) {
    const std::size_t value = data[i] | data[i + 1] << 8 | data[i + 2] << 16;
    const std::size_t record = value & 512 ? std::size_t{fattest::kSeedRecord} * 512 : 0;
    const std::size_t offset = value < 0x800000 ? record + value % 512 : value % disk.size();
    disk[offset] = data[i + 3];
  }
  int mounted = 0, requests = 0;
  if (!fattest::ExerciseDisk(std::move(disk), mounted, requests)) std::abort();
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && (data[0] & 1)) return FuzzDisk(data, size);
  static const std::vector<std::uint8_t> seed = fattest::SeedImage();
  if (seed.empty()) std::abort();
  std::vector<std::uint8_t> image = seed;
  std::size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    const std::size_t offset = (data[i] | data[i + 1] << 8 | data[i + 2] << 16) % image.size();
    image[offset] = data[i + 3];
  }
  if (i < size) {
    std::size_t cut = 0;
    for (; i < size; ++i) cut = cut << 8 | data[i];
    image.resize(cut % image.size());
  }
  const std::size_t imageSize = image.size();
  fattest::MountedBytes mounted = fattest::MountBytes(std::move(image));
  if (mounted.error) {
    if (!platform::drives::IsDeviceCondition(mounted.error)) std::abort();
    return 0;
  }
  int requests = 0;
  if (!fattest::Exercise(*mounted.volume, {}, 0, requests)) std::abort();
  if (mounted.memory->bytes().size() != imageSize) std::abort();
  return 0;
}
