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
#include "dos/Temporaries.h"
#include "rt/EndHold.h"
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

// The copy written under a temporary name beside the destination, which it then takes:
// over the existing file when replacing, else as a new name. A failure removes the
// temporary, and the destination is as it was.
void CopyBeside(const std::string& source, const std::string& destination, std::string& buffer, bool replacing) {
  const std::string beside = dos::FreeTemporaryName(DirectoryOf(destination));
  if (beside.empty()) return CopyInPlace(source, destination, buffer);  // no name fits the path
  dos::CopyFile(source, beside, buffer);
  if (dos::DosFailed()) {
    KeepingTheError([&] { RemoveIfThere(beside); });
    return;
  }
  if (replacing) {
    dos::ReplaceFile(beside, destination);
  } else {
    dos::RecordDosError(rt::RenameEntry(beside, destination) ? dos::reason::kNone : dos::reason::kAccessDenied);
  }
  if (dos::DosFailed()) KeepingTheError([&] { RemoveIfThere(beside); });
}

// A copy to a name that does not exist yet: made without a name and named once complete,
// where the drive can (nothing is left behind by a failure or a stop), else as CopyBeside.
void CopyAsNew(const std::string& source, const std::string& destination, std::string& buffer) {
  if (!dos::CopyFileAsNew(source, destination, buffer)) CopyBeside(source, destination, buffer, false);
}

// The older file goes first, then the copy is made as a new file: for a diskette that
// cannot hold both.
void ReplaceAfterDeleting(const std::string& source, const std::string& destination, std::string& buffer) {
  if (!rt::DeleteFile(destination)) {
    dos::RecordDosError(dos::reason::kAccessDenied);
    return;
  }
  CopyAsNew(source, destination, buffer);
}

}  // namespace

void CopyOneFile(const std::string& source, const std::string& destination, std::string& buffer,
                 bool destinationExists, std::int64_t sourceSize, std::int64_t freeSpace) {
  rt::EndHold hold;  // a request to end the program waits until this file is complete or gone
  if (destinationExists && !Replaceable(destination)) return CopyInPlace(source, destination, buffer);
  if (!destinationExists) return CopyAsNew(source, destination, buffer);
  const bool fixedCapacity = dos::DriveHasFixedCapacity(destination) != 0;
  if (fixedCapacity && sourceSize > freeSpace) return ReplaceAfterDeleting(source, destination, buffer);
  CopyBeside(source, destination, buffer, true);
  // Both did not fit after all (clusters, a full root directory).
  const int error = dos::DosFailed() ? dos::GetDosError() : 0;
  if (fixedCapacity && (error == kDiskFull || error == kDirectoryFull) && !rt::EndRequested())
    ReplaceAfterDeleting(source, destination, buffer);
}

}  // namespace files
