#include "files/CopyOneFile.h"

#include <algorithm>
#include <string>

#include "dos/CopyFile.h"
#include "dos/DriveCapacity.h"
#include "dos/FileQueries.h"
#include "dos/HandleServices.h"
#include "dos/PathArea.h"
#include "dos/ServiceErrorMaps.h"
#include "dos/ServiceErrorState.h"
#include "rt/Files.h"

namespace files {

namespace {

constexpr int kDiskFull = 61, kDirectoryFull = 67;
// Errors CopyFile gives before it creates or empties the destination.
constexpr int kRefusedBeforeCreating[] = {53, 64, 67, 74, 75, 76, 77, 78, 83, 87};

bool TouchedTheDestination(int error) {
  return std::find(std::begin(kRefusedBeforeCreating), std::end(kRefusedBeforeCreating), error) ==
         std::end(kRefusedBeforeCreating);
}

// Runs a clean-up step without letting it change the copy's outcome in the error state.
template <typename Step>
void KeepingTheError(Step step) {
  const std::uint16_t error = dos::DosErrorNumber;
  step();
  dos::DosErrorNumber = error;
}

void RemoveIfThere(const std::string& path) {
  if (dos::FileExists(path)) rt::DeleteFile(path);
}

std::string DirectoryOf(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

// A name in the destination's directory that no file has yet, or empty when none fits in a path.
std::string FreeNameBeside(const std::string& destination) {
  const std::string directory = DirectoryOf(destination);
  for (int n = 1; n <= 999; ++n) {
    const std::string candidate = directory + "~" + std::to_string(n) + ".$$$";
    if (candidate.size() > dos::kMaxPathLength) return {};
    if (!dos::FileExists(candidate) && !dos::DosFailed()) return candidate;
  }
  return {};
}

// Whether the existing destination can be replaced at all (not read-only, not in use):
// otherwise the copy goes straight at it, and CopyFile reports why it cannot.
bool Replaceable(const std::string& destination) {
  int handle = dos::kNoHandle;
  dos::OpenFile(destination, handle);
  if (dos::DosFailed()) return false;
  dos::CloseFile(handle);
  return true;
}

// A copy straight to the destination; a failure after it was created or emptied removes it.
void CopyInPlace(const std::string& source, const std::string& destination, std::string& buffer) {
  dos::CopyFile(source, destination, buffer);
  if (dos::DosFailed() && TouchedTheDestination(dos::GetDosError()))
    KeepingTheError([&] { RemoveIfThere(destination); });
}

}  // namespace

void CopyOneFile(const std::string& source, const std::string& destination, std::string& buffer,
                 bool destinationExists, std::int64_t sourceSize, std::int64_t freeSpace) {
  if (!destinationExists || !Replaceable(destination)) return CopyInPlace(source, destination, buffer);
  const bool fixedCapacity = dos::DriveHasFixedCapacity(destination) != 0;
  const std::string beside = FreeNameBeside(destination);
  if (beside.empty() || (fixedCapacity && sourceSize > freeSpace)) return CopyInPlace(source, destination, buffer);

  dos::CopyFile(source, beside, buffer);
  if (dos::DosFailed()) {
    const int error = dos::GetDosError();
    KeepingTheError([&] { RemoveIfThere(beside); });
    // Both did not fit after all (clusters, a full root directory): as DOS does.
    if (fixedCapacity && (error == kDiskFull || error == kDirectoryFull)) CopyInPlace(source, destination, buffer);
    return;
  }
  if (!rt::DeleteFile(destination)) {
    RemoveIfThere(beside);
    dos::RecordDosError(dos::reason::kAccessDenied);
    return;
  }
  // Should the rename fail, the complete copy stays under the name beside.
  dos::RecordDosError(rt::RenameEntry(beside, destination) ? dos::reason::kNone : dos::reason::kAccessDenied);
}

}  // namespace files
