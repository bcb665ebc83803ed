// The kernel's state, its critical-error loop, and the calls that only read or set state.

#include <vector>

#include "platform/drives/MediaSlots.h"
#include "platform/kernel/KernelInternals.h"
#include "platform/pc/Idle.h"

namespace platform::kernel {

namespace internal {

Kernel& K() {
  static Kernel kernel;
  // The handler, break checking and nextSearch survive a new map. As search numbers go on
  // counting, a number kept from the old map cannot hit a new search.
  if (kernel.mapGeneration != drives::MapGeneration()) {
    kernel.mapGeneration = drives::MapGeneration();
    kernel.files.clear();  // closes them
    kernel.searches.clear();
    kernel.lastError = kOk;
  }
  return kernel;
}

int Finish(int error) {
  // Success leaves the previous code in place, so LastError tells of the latest failure, not of
  // the latest request.
  if (error != kOk) K().lastError = error;
  return error;
}

// The attempt may run several times, so it must either start afresh or carry its progress in
// variables outside itself, as Read does.
int Guarded(int drive, const std::function<int()>& attempt) {
  idle::NoteActivity();
  for (;;) {
    const int error = attempt();
    if (!drives::IsDeviceCondition(error)) return Finish(error);
    const CriticalHandler handler = K().handler;
    // With no handler set, a device condition fails the request at once.
    const CriticalAction action = handler ? handler(drives::CriticalCodeOf(error), drive) : CriticalAction::kFail;
    if (action != CriticalAction::kRetry) return Finish(error);
  }
}

int WithMedium(int drive, bool changes, const std::function<int(DriveMedium&)>& attempt) {
  // This copy keeps the medium alive until EndRequest, even if the drive is given another one
  // meanwhile.
  const std::shared_ptr<DriveMedium> medium = drives::DriveAt(drive).medium;
  if (!medium) return kInvalidDrive;
  drives::NoteDriveUse(drive);  // the drive the diskette change key then acts on
  if (changes && medium->WriteProtected()) return drives::DeviceCondition(kCriticalWriteProtected);
  // A request that could not begin is not ended; EndRequest pairs only with a successful
  // BeginRequest.
  if (const int error = medium->BeginRequest()) return error;
  const int result = attempt(*medium);
  medium->EndRequest();
  return result;
}

int OnPath(const std::string& path, bool changes, const PathAttempt& attempt) {
  int drive = 0;
  std::string rest;
  if (const int error = SplitDrive(path, drive, rest)) return Finish(error);
  return Guarded(drive, [&] {
    // The medium is fetched anew on each attempt, so Retry works with whatever the drive then
    // holds.
    return WithMedium(drive, changes, [&](DriveMedium& medium) { return attempt(medium, drive, rest); });
  });
}

}  // namespace internal

namespace {
constexpr int kMajorVersion = 5;

// The media of the drives mapped now, kept by a run that changes how they behave until
// it ends.
std::vector<std::shared_ptr<drives::DriveMedium>> MappedMedia() {
  std::vector<std::shared_ptr<drives::DriveMedium>> media;
  for (int d = 0; d < drives::kDriveLetters; ++d)
    if (const auto& medium = drives::DriveAt(d).medium) media.push_back(medium);
  return media;
}

}  // namespace

using internal::K;

CriticalHandler GetCriticalHandler() { return K().handler; }
void SetCriticalHandler(CriticalHandler handler) { K().handler = handler; }

int Version() { return kMajorVersion; }

bool GetBreakChecking() { return K().breakChecking; }
void SetBreakChecking(bool on) { K().breakChecking = on; }

int LastError() { return K().lastError; }

namespace {
std::vector<const DrivesHeldOpen*> liveHolds;
int letGoDepth = 0;
}  // namespace

// The media held are let go at the end, also one taken out of its drive meanwhile (a
// diskette changed by its key), so that none keeps its disk open afterwards.
DrivesHeldOpen::DrivesHeldOpen() : held_(MappedMedia()) {
  if (letGoDepth == 0)
    for (const auto& medium : held_) medium->HoldBetweenRequests(true);
  liveHolds.push_back(this);
}

DrivesHeldOpen::~DrivesHeldOpen() {
  std::erase(liveHolds, this);
  for (const auto& medium : held_) medium->HoldBetweenRequests(false);
}

WalkKeepsItsPathOnly::WalkKeepsItsPathOnly() : media_(MappedMedia()) {
  for (const auto& medium : media_) medium->KeepWalkPathOnly(true);
}

WalkKeepsItsPathOnly::~WalkKeepsItsPathOnly() {
  for (const auto& medium : media_) medium->KeepWalkPathOnly(false);
}

DrivesLetGo::DrivesLetGo() {
  if (letGoDepth++ > 0) return;
  for (const DrivesHeldOpen* hold : liveHolds)
    for (const auto& medium : hold->held_) medium->HoldBetweenRequests(false);
}

DrivesLetGo::~DrivesLetGo() {
  if (--letGoDepth > 0) return;
  for (const DrivesHeldOpen* hold : liveHolds)
    for (const auto& medium : hold->held_) medium->HoldBetweenRequests(true);
}

}  // namespace platform::kernel
