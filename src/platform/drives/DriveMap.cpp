/*
 * Holds the process's single drive table and turns mappings into drives with a medium in each.
 * ConfigureDrives rebuilds the table from a list, while InsertMedium and ChangeMedium replace what
 * one mapped drive holds; the first two share Insert, which picks the kind of medium from the
 * path. Callers learn of changes by comparing two counters, the map's generation and each drive's
 * change key. DiskDriveMappings only prepares mappings, which take effect once they are given to
 * ConfigureDrives.
 */
#include "platform/drives/DriveMap.h"

#include <algorithm>

#include "platform/drives/HostDirectoryMedium.h"
#include "platform/drives/ImageNames.h"
#include "platform/drives/MediaSlots.h"
#include "platform/drives/image/DiskLetters.h"
#include "platform/drives/image/ImageDriveMedium.h"

namespace platform::drives {

namespace {

struct MapState {
  std::vector<DriveMapping> mappings;
  std::array<Drive, kDriveLetters> drives{};
  std::array<std::string, kDriveLetters> currentDirs{};
  int current = 2;
};

MapState& State() {
  static MapState state;
  return state;
}

// Kept outside MapState because ConfigureDrives overwrites that whole; inside it, the count would
// start again with each map.
std::uint64_t& Generation() {
  static std::uint64_t generation = 0;
  return generation;
}

// Change keys are never reused, also across maps, so that a key seen once means one medium.
std::uint64_t NextChangeKey() {
  static std::uint64_t key = 0;
  // Incremented before it is returned, so the first key is 1 and 0 stays with drives that never
  // held a medium.
  return ++key;
}

// DriveAt returns a reference, so the answer for a letter out of range needs an object that
// outlives the call.
const Drive kNoDrive{};

// The medium at a host path: an image (or no diskette for ""), else a host directory.
void Insert(Drive& drive, const std::string& path, const DiskFormat* mappedFormat, int partition = 0) {
  drive.directory = path;
  drive.fixedDisk = false;
  while (drive.directory.size() > 1 && drive.directory.back() == '/') drive.directory.pop_back();
  // Reads drive.readOnly, which must be set by now: Fill does so first, and InsertMedium keeps the
  // mapped drive's value.
  if (drive.directory.empty() || NamesImage(drive.directory)) {
    drive.kind = DriveKind::kImage;
    if (!drive.readOnly) RemoveLeftNewImage(drive.directory);
    auto medium = std::make_shared<ImageDriveMedium>(drive.directory, drive.readOnly, partition);
    // An image drive takes any diskette: by default the one its image holds, else 1.44M. A
    // hard disk's partition has the size it has.
    const DiskFormat* held = medium->Capacity();
    drive.fixedDisk = medium->FixedDisk();
    // The first that applies wins: no format for a hard disk, the mapping's size, the size the
    // image holds, then 1.44M.
    drive.format = drive.fixedDisk ? nullptr : mappedFormat ? mappedFormat : held ? held : FindDiskFormat("1.44M");
    drive.medium = std::move(medium);
  } else {
    drive.kind = DriveKind::kHostDirectory;
    drive.format = mappedFormat;
    drive.medium = std::make_shared<HostDirectoryMedium>(drive.directory, drive.readOnly, drive.format);
  }
  drive.changeKey = NextChangeKey();
}

void Fill(Drive& drive, const DriveMapping& mapping) {
  drive.mapped = true;
  drive.readOnly = mapping.readOnly;
  Insert(drive, mapping.directory, mapping.size.empty() ? nullptr : FindDiskFormat(mapping.size), mapping.partition);
}

}  // namespace

void ConfigureDrives(const std::vector<DriveMapping>& mappings) {
  ++Generation();
  MapState& state = State();
  // Empties the vector ConfiguredMappings returns, so the argument must be a list of the caller's
  // own.
  state = MapState{};
  state.mappings = mappings;
  ClearAllMedia();
  for (const DriveMapping& mapping : mappings) {
    // A letter out of range gets no drive but stays in the configured list. When a letter occurs
    // twice, the later mapping overwrites the drive.
    if (mapping.drive < 0 || mapping.drive >= kDriveLetters) continue;
    Fill(state.drives[mapping.drive], mapping);
    if (mapping.media.size() > 1) SetMediaOf(mapping.drive, mapping.media, mapping.slot);
  }
  constexpr int kDriveC = 2;
  state.current = kDriveC;
  if (!state.drives[kDriveC].mapped) {
    // Without C: the lowest mapped letter is taken; with no drive mapped at all, the current drive
    // stays 2.
    for (int d = 0; d < kDriveLetters; ++d) {
      if (state.drives[d].mapped) {
        state.current = d;
        break;
      }
    }
  }
}

const std::vector<DriveMapping>& ConfiguredMappings() { return State().mappings; }

std::uint64_t MapGeneration() { return Generation(); }

const Drive& DriveAt(int drive) {
  if (drive < 0 || drive >= kDriveLetters) return kNoDrive;
  return State().drives[drive];
}

// Only the medium, key and current directory change; directory, kind and format keep their earlier
// values.
bool ChangeMedium(int drive, std::shared_ptr<DriveMedium> medium) {
  if (drive < 0 || drive >= kDriveLetters || !State().drives[drive].mapped || !medium) return false;
  Drive& d = State().drives[drive];
  d.medium = std::move(medium);
  d.changeKey = NextChangeKey();
  State().currentDirs[drive].clear();
  return true;
}

bool InsertMedium(int drive, const std::string& path) {
  if (drive < 0 || drive >= kDriveLetters || !State().drives[drive].mapped) return false;
  const DriveMapping* mapping = nullptr;
  // Runs to the end without a break so that the last mapping of a letter counts, as in
  // ConfigureDrives.
  for (const DriveMapping& m : State().mappings)
    if (m.drive == drive) mapping = &m;
  Drive& d = State().drives[drive];
  Insert(d, path, mapping && !mapping->size.empty() ? FindDiskFormat(mapping->size) : nullptr);
  State().currentDirs[drive].clear();
  return true;
}

std::string DiskDriveMappings(const std::vector<std::string>& disks, bool readOnly, std::vector<DriveMapping>& mappings) {
  constexpr int kFirstHardDisk = 2;  // C:
  std::vector<DiskVolume> volumes;
  if (std::string error = DiskVolumesInDosOrder(disks, volumes); !error.empty()) return error;
  // 24 volumes fill C: to Z: exactly (2 + 24 = 26); a 25th is refused. Both checks come before the
  // first append, so an error leaves mappings untouched.
  if (kFirstHardDisk + volumes.size() > static_cast<std::size_t>(kDriveLetters))
    return "--disk: more partitions than drive letters from C: to Z:";
  int letter = kFirstHardDisk;
  for (DiskVolume& volume : volumes) {
    DriveMapping mapping(letter++, std::move(volume.path), readOnly, {});
    mapping.partition = volume.partition;
    mappings.push_back(std::move(mapping));
  }
  return {};
}

std::vector<std::string> DriveProblems() {
  std::vector<std::string> lines;
  auto add = [&](std::string line) {
    // Partitions of one image under several letters each report the same table faults, so a line
    // already present is dropped.
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(std::move(line));
  };
  for (int d = 0; d < kDriveLetters; ++d) {
    const Drive& drive = State().drives[d];
    // The cast gives null for an empty drive or another kind of medium, which the next line skips.
    const auto* image = dynamic_cast<const ImageDriveMedium*>(drive.medium.get());
    if (!drive.mapped || !image || !image->FixedDisk()) continue;
    if (!image->Problem().empty()) add(std::string(1, static_cast<char>('A' + d)) + ": " + image->Problem());
    for (const std::string& fault : image->TableFaults()) add(image->ImagePath() + ": " + fault);
  }
  return lines;
}

int CurrentDriveIndex() { return State().current; }
void SetCurrentDriveIndex(int drive) {
  // Checks the range only, so a letter without a drive can become current.
  if (drive >= 0 && drive < kDriveLetters) State().current = drive;
}

const std::string& CurrentDirectoryOf(int drive) {
  // An empty path means the root, which is also the answer for a letter out of range.
  static const std::string kRoot;
  if (drive < 0 || drive >= kDriveLetters) return kRoot;
  return State().currentDirs[drive];
}

void SetCurrentDirectoryOf(int drive, std::string path) {
  if (drive >= 0 && drive < kDriveLetters) State().currentDirs[drive] = std::move(path);
}

}  // namespace platform::drives
