#include "platform/drives/DriveMap.h"

#include "platform/kernel/KernelState.h"

namespace platform::kernel {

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

const Drive kNoDrive{};

}  // namespace

void ConfigureDrives(const std::vector<DriveMapping>& mappings) {
  ResetKernelState();
  MapState& state = State();
  state = MapState{};
  state.mappings = mappings;
  for (const DriveMapping& mapping : mappings) {
    if (mapping.drive < 0 || mapping.drive >= kDriveLetters) continue;
    Drive& drive = state.drives[mapping.drive];
    drive.mapped = true;
    drive.directory = mapping.directory;
    while (drive.directory.size() > 1 && drive.directory.back() == '/') drive.directory.pop_back();
    drive.readOnly = mapping.readOnly;
    drive.format = mapping.size.empty() ? nullptr : FindDiskFormat(mapping.size);
  }
  constexpr int kDriveC = 2;
  state.current = kDriveC;
  if (!state.drives[kDriveC].mapped) {
    for (int d = 0; d < kDriveLetters; ++d) {
      if (state.drives[d].mapped) {
        state.current = d;
        break;
      }
    }
  }
}

const std::vector<DriveMapping>& ConfiguredMappings() { return State().mappings; }

const Drive& DriveAt(int drive) {
  if (drive < 0 || drive >= kDriveLetters) return kNoDrive;
  return State().drives[drive];
}

int CurrentDriveIndex() { return State().current; }
void SetCurrentDriveIndex(int drive) {
  if (drive >= 0 && drive < kDriveLetters) State().current = drive;
}

const std::string& CurrentDirectoryOf(int drive) {
  static const std::string kRoot;
  if (drive < 0 || drive >= kDriveLetters) return kRoot;
  return State().currentDirs[drive];
}

void SetCurrentDirectoryOf(int drive, std::string path) {
  if (drive >= 0 && drive < kDriveLetters) State().currentDirs[drive] = std::move(path);
}

}  // namespace platform::kernel
