#include "dos/RenameDirectory.h"

#include <optional>

#include "dos/ServiceErrorState.h"
#include "dos/DriveText.h"
#include "dos/ServiceErrorMaps.h"
#include "dos/FindLast.h"
#include "dos/RenameFcb.h"
#include "dos/ServiceGuard.h"
#include "platform/kernel/DosKernel.h"

namespace dos {

namespace kernel = platform::kernel;

namespace {

constexpr std::size_t kMaxOldPath = 62;
constexpr std::size_t kMaxNewName = 12;
constexpr std::size_t kMaxNamePart = 8;
constexpr std::size_t kMaxExtensionPart = 3;

// Whether a last part holds what the block's fields can: a name of at most 8 characters
// and an optional extension of at most 3.
bool FitsBlock(const std::string& part) {
  const std::size_t dot = part.find('.');
  if (dot == std::string::npos) return part.size() <= kMaxNamePart;
  if (part.find('.', dot + 1) != std::string::npos) return false;
  return dot <= kMaxNamePart && part.size() - dot - 1 <= kMaxExtensionPart;
}

// A name the block form cannot rename: blank, a wildcard, or a path rather than a name.
bool UnusableName(const std::string& name) {
  return name.empty() || name.find_first_of("?*:\\/") != std::string::npos;
}

bool NameContainsPath(const std::string& name) { return name.find_first_of(":\\") != std::string::npos; }

bool Exists(ServiceGuard& guard, const std::string& path, std::uint8_t& attributes) {
  return guard.Call([&] { return kernel::GetAttributes(path, attributes); }) == kernel::kOk;
}

// The block rename in the current directory of the block's drive, with the system's
// answer: true for success (not FFh). It renames a directory only, and never replaces an
// entry that is already there.
bool FcbRename(ServiceGuard& guard, const RenameFcb& block) {
  const std::string drive{static_cast<char>('A' + block[fcb::kDrive] - 1), ':'};
  const std::string oldName = BlockToName(&block[fcb::kOldName]);
  const std::string newName = BlockToName(&block[fcb::kNewName]);
  if (UnusableName(oldName) || UnusableName(newName)) return false;
  std::uint8_t attributes = 0;
  if (!Exists(guard, drive + oldName, attributes) || (attributes & kernel::kAttrDirectory) == 0) return false;
  if (Exists(guard, drive + newName, attributes)) return false;
  return guard.Call([&] { return kernel::Rename(drive + oldName, drive + newName); }) == kernel::kOk;
}

// One rename, step by step. Once the drive's directory has been changed to enter the old
// directory, every path out goes through Finish, which puts it back.
class DirectoryRename {
 public:
  DirectoryRename(const std::string& oldName, const std::string& newName) : oldName_(oldName), newName_(newName) {}

  void Run(ServiceGuard& guard) {
    if (oldName_.empty()) return RecordDosError(reason::kBadPath);
    if (!TakeDrive(guard)) return;
    if (oldPath_.size() > kMaxOldPath) return RecordDosError(reason::kBadPath);
    if (!NoteCurrentDirectory(guard)) return;
    const int code = guard.Call([&] { return kernel::ChangeDirectory(letter_ + oldPath_); });
    if (code != kernel::kOk) return RecordDosError(code);  // also an old name that is a file
    changed_ = true;
    pending_ = RenameInParent(guard);
    Finish(guard);
  }

  // After a critical error: the directory is put back; the hook's number stays.
  void Resume(ServiceGuard& guard) {
    pending_.reset();
    Finish(guard);
  }

 private:
  // The drive from "L:" before the old path, else the current drive.
  bool TakeDrive(ServiceGuard& guard) {
    oldPath_ = oldName_;
    int drive = 0;
    if (oldName_.size() >= 2 && oldName_[1] == ':') {
      drive = (static_cast<unsigned char>(oldName_[0]) & ~0x20) - 'A' + 1;
      oldPath_ = oldName_.substr(2);
    } else {
      drive = guard.Call([] { return kernel::GetCurrentDrive(); }) + 1;
    }
    if (drive == 0 || !QueryableDrive(drive)) {
      RecordDosError(kernel::kInvalidDrive);
      return false;
    }
    drive_ = drive;
    block_[fcb::kDrive] = static_cast<std::uint8_t>(drive);
    letter_ = {static_cast<char>('A' + drive - 1), ':'};
    return true;
  }

  bool NoteCurrentDirectory(ServiceGuard& guard) {
    std::string current;
    const int code = guard.Call([&] { return kernel::GetCurrentDirectory(drive_, current); });
    if (code != kernel::kOk) {
      RecordDosError(code);
      return false;
    }
    noted_ = letter_ + "\\" + current;
    return true;
  }

  // From inside the old directory: up to its parent, and the rename there through the
  // block. The reason to record, if any.
  std::optional<int> RenameInParent(ServiceGuard& guard) {
    if (guard.Call([&] { return kernel::ChangeDirectory(letter_ + ".."); }) != kernel::kOk)
      return reason::kAccessDenied;
    const std::string lastPart = oldPath_.substr(static_cast<std::size_t>(FindLast(-1, oldPath_, "\\")));
    if (!FitsBlock(lastPart)) return reason::kBadPath;
    NameToBlock(lastPart, &block_[fcb::kOldName]);
    if (newName_.empty() || newName_.size() > kMaxNewName) return reason::kBadPath;
    NameToBlock(newName_, &block_[fcb::kNewName]);
    if (FcbRename(guard, block_)) return std::nullopt;

    std::uint8_t attributes = 0;
    if (NameContainsPath(newName_)) return reason::kBadPath;
    if (Exists(guard, letter_ + newName_, attributes)) return reason::kTargetExists;
    return reason::kAccessDenied;
  }

  // Puts the noted directory back and records the pending reason.
  void Finish(ServiceGuard& guard) {
    if (changed_ && guard.Call([&] { return kernel::ChangeDirectory(noted_); }) != kernel::kOk && !pending_ &&
        DosErrorNumber == 0) {
      pending_ = reason::kDirectoryNotRestored;
    }
    if (pending_) RecordDosError(*pending_);
  }

  const std::string& oldName_;
  const std::string& newName_;
  RenameFcb block_ = NewRenameFcb();
  std::string oldPath_;
  int drive_ = 0;
  std::string letter_;  // the drive letter and colon
  std::string noted_;   // the drive's directory before the rename
  bool changed_ = false;
  std::optional<int> pending_;
};

}  // namespace

void RenameDirectory(const std::string& oldName, const std::string& newName) {
  DirectoryRename rename(oldName, newName);
  RunService([&](ServiceGuard& guard) { rename.Run(guard); }, [&](ServiceGuard& guard) { rename.Resume(guard); });
}

}  // namespace dos
