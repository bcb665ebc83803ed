#include "dos/CopyFile.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "dos/ServiceErrorState.h"
#include "dos/ServiceErrorMaps.h"
#include "dos/PathArea.h"
#include "dos/ServiceGuard.h"
#include "platform/kernel/DosKernel.h"
#include "rt/EndHold.h"

namespace dos {

namespace kernel = platform::kernel;

namespace {

constexpr std::uint8_t kNormalFile = 0;
// What one kernel copy step asks for; between steps nothing else happens but the check for
// a request to end the program, which waits for the step.
constexpr std::uint64_t kCopyStep = std::uint64_t{16} << 20;

// Ctrl-Break checking is off while a copy runs and back as it was afterwards.
class BreakCheckingOff {
 public:
  BreakCheckingOff() : saved_(kernel::GetBreakChecking()) { kernel::SetBreakChecking(false); }
  ~BreakCheckingOff() { kernel::SetBreakChecking(saved_); }
  BreakCheckingOff(const BreakCheckingOff&) = delete;
  BreakCheckingOff& operator=(const BreakCheckingOff&) = delete;

 private:
  bool saved_;
};

// Converts a path into the path area and places it, with its NUL, at the start of the
// buffer as well; the path as the kernel takes it, or nothing (64 recorded).
bool PathIntoBuffer(const std::string& path, std::string& buffer, std::string& converted) {
  if (!PathToAsciiz(path)) return false;
  converted = AsciizPath();
  std::copy(converted.begin(), converted.end(), buffer.begin());
  buffer[converted.size()] = '\0';
  return true;
}

// Why a create that was refused with "access denied" failed, by looking the name up.
int WhyCreateWasDenied(ServiceGuard& guard, const std::string& path) {
  std::uint8_t attributes = 0;
  if (guard.Call([&] { return kernel::GetAttributes(path, attributes); }) != kernel::kOk)
    return reason::kDirectoryFull;
  if ((attributes & kernel::kAttrReadOnly) != 0 && (attributes & kernel::kAttrDirectory) == 0)
    return reason::kReadOnlyTarget;
  return reason::kAccessDenied;
}

class Copy {
 public:
  // unnamed: the destination does not exist, and the copy is made without a name and
  // named once complete where its drive can (notMade tells where it was not).
  Copy(std::string& buffer, bool unnamed) : buffer_(buffer), unnamed_(unnamed) {}

  bool notMade() const { return notMade_; }

  void Run(ServiceGuard& guard, const std::string& source, const std::string& destination) {
    if (buffer_.size() < kMinCopyBuffer) {
      RecordDosError(reason::kEmptyBuffer);
      return;
    }
    std::string sourcePath;
    if (!PathIntoBuffer(source, buffer_, sourcePath)) return;
    int handle = -1;
    int code = guard.Call([&] { return kernel::Open(sourcePath, kernel::kOpenRead, handle); });
    if (code != kernel::kOk) {
      RecordDosError(code);
      return;
    }
    source_ = handle;

    // The copy gets the source's date and permission bits as the source was opened.
    code = guard.Call([&] { return kernel::GetFileAtOpen(source_, sourceAtOpen_); });
    if (code != kernel::kOk) return Fail(guard, code);

    if (!PathIntoBuffer(destination, buffer_, destinationPath_)) return CleanUp(guard);
    // Creating the destination would empty the source when both are one file (under any
    // name, alias or link): refused with 75, a path/file access error, before anything is
    // created or changed. The destination is asked first: a new name answers at once. A
    // file made without a name is made only where the name does not exist, so is no other
    // file: the question is asked only where it was not made.
    const auto sameFile = [&] { return guard.Call([&] { return kernel::SameFile(destinationPath_, sourcePath); }); };
    if (unnamed_) {
      bool made = false;
      code = guard.Call([&] { return kernel::CreateUnnamed(destinationPath_, kNormalFile, handle, made); });
      if (code == kernel::kOk && !made) {
        if (sameFile()) return Fail(guard, reason::kAccessDenied);
        notMade_ = true;
        return CleanUp(guard);
      }
    } else {
      if (sameFile()) return Fail(guard, reason::kAccessDenied);
      code = guard.Call([&] { return kernel::Create(destinationPath_, kNormalFile, handle); });
    }
    if (code == kernel::kAccessDenied) return Fail(guard, WhyCreateWasDenied(guard, destinationPath_));
    if (code != kernel::kOk) return Fail(guard, code);
    destination_ = handle;

    CopyData(guard);
    CleanUp(guard);
  }

  // Closes what is open; a copy that ran out of space is deleted, any other partial copy
  // remains.
  void CleanUp(ServiceGuard& guard) {
    if (source_ < 0) return;
    if (destination_ >= 0) {
      const int destination = std::exchange(destination_, -1);
      const int code = guard.Call([&] { return kernel::Close(destination); });
      if (code != kernel::kOk && DosErrorNumber == 0) RecordDosError(code);
      if (ranOutOfSpace_ && !unnamed_) guard.Call([&] { return kernel::Delete(destinationPath_); });
    }
    const int source = std::exchange(source_, -1);
    guard.Call([&] { return kernel::Close(source); });
  }

 private:
  void Fail(ServiceGuard& guard, int reasonOrCode) {
    RecordDosError(reasonOrCode);
    CleanUp(guard);
  }

  // Moves the data until the source is exhausted, then dates the copy like its source.
  // The data goes from handle to handle inside the kernel in large steps (the caller's
  // buffer holds the paths); a step that stops short of the source's end is a full disk.
  // Positions are the kernel's, so a file of any size is copied whole.
  void CopyData(ServiceGuard& guard) {
    for (;;) {
      std::uint64_t copied = 0;
      bool sourceEnded = false;
      int code = guard.Call([&] { return kernel::CopyBetween(source_, destination_, kCopyStep, copied, sourceEnded); });
      if (code != kernel::kOk) {  // a refused read or write is a failure, not the end of the file
        RecordDosError(code);
        return;
      }
      if (sourceEnded) {
        code = guard.Call(
            [&] { return kernel::SetFileDateTime(destination_, sourceAtOpen_.date, sourceAtOpen_.time); });
        if (code == kernel::kOk) code = guard.Call([&] { return KeepSourcePermissions(); });
        if (code == kernel::kOk && unnamed_) {
          // Not named (the name was taken meanwhile, or the host links no such file):
          // the copy goes, unnamed, and the caller's other way meets what is there.
          notMade_ = guard.Call([&] { return kernel::NameUnnamed(destination_, destinationPath_); }) != kernel::kOk;
          return;
        }
        if (code != kernel::kOk) RecordDosError(code);
        return;
      }
      if (rt::EndRequested()) {  // the program is to end: stop here, the caller removes the copy
        RecordDosError(kernel::kWriteFault);
        return;
      }
      if (copied < kCopyStep) {
        RecordDosError(reason::kShortWrite);
        ranOutOfSpace_ = true;
        return;
      }
    }
  }

  // A host executable stays one: the copy gets its source's read and execute bits.
  int KeepSourcePermissions() {
    if (!sourceAtOpen_.hasPermissions) return kernel::kOk;
    return kernel::KeepPermissions(destination_, sourceAtOpen_.permissions);
  }

  std::string& buffer_;
  int source_ = -1;
  int destination_ = -1;
  kernel::FileAtOpen sourceAtOpen_;
  std::string destinationPath_;
  bool ranOutOfSpace_ = false;
  const bool unnamed_;
  bool notMade_ = false;
};

}  // namespace

void CopyFile(const std::string& source, const std::string& destination, std::string& buffer) {
  BreakCheckingOff breakCheckingOff;
  Copy copy(buffer, false);
  RunService([&](ServiceGuard& guard) { copy.Run(guard, source, destination); },
             [&](ServiceGuard& guard) { copy.CleanUp(guard); });
}

bool CopyFileAsNew(const std::string& source, const std::string& destination, std::string& buffer) {
  BreakCheckingOff breakCheckingOff;
  Copy copy(buffer, true);
  RunService([&](ServiceGuard& guard) { copy.Run(guard, source, destination); },
             [&](ServiceGuard& guard) { copy.CleanUp(guard); });
  return !copy.notMade();
}

}  // namespace dos
