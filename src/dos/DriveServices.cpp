/*
 * Answers drive questions by asking the kernel and leaving the outcome in the shared error state.
 * Selecting a drive and testing that one exists work through the kernel's current drive, read back
 * after each attempt. The readability test and the byte counts run inside RunService instead, with
 * kernel calls passed through its guard, and their result stays 0 unless the whole body succeeds.
 * The two holder classes tie a kernel object to a scope.
 */
#include "dos/DriveServices.h"

#include "dos/ServiceErrorState.h"
#include "dos/DriveText.h"
#include "dos/ServiceErrorMaps.h"
#include "dos/ServiceGuard.h"
#include "platform/kernel/DosKernel.h"

namespace dos {

namespace kernel = platform::kernel;

void SelectDrive(const std::string& drive) {
  RecordDosError(reason::kNone);
  if (drive.empty()) {
    RecordDosError(reason::kNoDriveLetter);
    return;
  }
  const int wanted = SelectNumber(drive);
  if (SelectableDrive(wanted)) kernel::SetCurrentDrive(wanted);
  // The drive read back decides the outcome, so a number that was never passed on and one the
  // kernel ignored both end here.
  if (kernel::GetCurrentDrive() != wanted) RecordDosError(reason::kDriveRejected);
}

int DriveExists(const std::string& text) {
  RecordDosError(reason::kNone);
  const int remembered = kernel::GetCurrentDrive();
  if (text.empty()) return 0;
  const int wanted = SelectNumber(text);
  if (!SelectableDrive(wanted)) return 0;
  kernel::SetCurrentDrive(wanted);
  const int selected = kernel::GetCurrentDrive();
  // Put back only after the trial's outcome is read, and on success and failure alike.
  kernel::SetCurrentDrive(remembered);
  return selected == wanted ? -1 : 0;
}

int CurrentDriveLetter() {
  RecordDosError(reason::kNone);
  // Drive numbers count from 0 here: 2 gives 67, the code of C.
  return kernel::GetCurrentDrive() + 'A';
}

int DriveReadable(const std::string& text) {
  int result = 0;
  RunService([&](ServiceGuard& guard) {
    const int drive = QueryNumber(text);
    if (!QueryableDrive(drive)) {
      RecordDosError(kernel::kInvalidDrive);
      return;
    }
    std::string directory;
    const int code = guard.Call([&] { return kernel::GetCurrentDirectory(drive, directory); });
    if (code != kernel::kOk) {
      RecordDosError(code);
      return;
    }
    // The current directory is answered from memory, as DOS keeps it, without touching the
    // disk; the allocation figures read the drive's directory, so they are what fails (with
    // an intercepted critical error) on a drive that cannot be read.
    kernel::DiskFigures figures;
    if (!guard.Call([&] { return kernel::GetDiskFigures(drive, figures); })) {
      // This call answers only true or false, so the code is fetched separately.
      RecordDosError(kernel::LastError());
      return;
    }
    result = -1;
  });
  return result;
}

namespace {

enum class Clusters { kFree, kTotal };

std::uint32_t DiskBytes(const std::string& drive, Clusters which) {
  std::uint32_t result = 0;
  RunService([&](ServiceGuard& guard) {
    const int number = QueryNumber(drive);
    kernel::DiskFigures figures;
    const bool accepted =
        QueryableDrive(number) && guard.Call([&] { return kernel::GetDiskFigures(number, figures); });
    if (!accepted) {
      RecordDosError(reason::kDriveRejected);
      return;
    }
    const auto clusterBytes =
        static_cast<std::uint16_t>(std::uint32_t{figures.sectorsPerCluster} * figures.bytesPerSector);
    const std::uint16_t clusters = which == Clusters::kFree ? figures.freeClusters : figures.totalClusters;
    // Widened before multiplying; even 65,535 x 65,535 = 4,294,836,225 fits in 32 bits.
    result = static_cast<std::uint32_t>(clusterBytes) * clusters;
  });
  return result;
}

}  // namespace

std::uint32_t DiskFreeBytes(const std::string& drive) { return DiskBytes(drive, Clusters::kFree); }

std::uint32_t DiskTotalBytes(const std::string& drive) { return DiskBytes(drive, Clusters::kTotal); }

struct DrivesKeptOpen::Held {
  kernel::DrivesHeldOpen drives;
};

DrivesKeptOpen::DrivesKeptOpen() : held_(std::make_unique<Held>()) {}
// Defaulted here, where Held is complete, because unique_ptr must see the whole type to delete it.
DrivesKeptOpen::~DrivesKeptOpen() = default;

struct DrivesLetGo::Released {
  kernel::DrivesLetGo drives;
};

DrivesLetGo::DrivesLetGo() : released_(std::make_unique<Released>()) {}
DrivesLetGo::~DrivesLetGo() = default;

}  // namespace dos
