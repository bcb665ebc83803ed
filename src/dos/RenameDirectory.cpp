#include "dos/RenameDirectory.h"

#include <optional>

#include "dos/DosError.h"
#include "dos/DriveText.h"
#include "dos/ErrorMaps.h"
#include "dos/FindLast.h"
#include "dos/RenameFcb.h"
#include "dos/ServiceGuard.h"
#include "platform/DosKernel.h"

namespace dos {

namespace kernel = platform::dos;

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

}  // namespace

void RenameDirectory(const std::string& oldName, const std::string& newName) {
  std::optional<int> pending;  // the reason recorded at the end
  bool changed = false;        // the drive's directory was changed and must be put back
  std::string noted;           // the drive's directory before the service
  std::string letter;          // the drive letter and colon

  // Puts the noted directory back, records the pending reason; the last step on every path.
  const auto finish = [&](ServiceGuard& guard) {
    if (changed && guard.Call([&] { return kernel::ChangeDirectory(noted); }) != kernel::kOk && !pending &&
        DosErrorNumber == 0) {
      pending = reason::kDirectoryNotRestored;
    }
    if (pending) RecordDosError(*pending);
  };

  RunService(
      [&](ServiceGuard& guard) {
        RenameFcb block = NewRenameFcb();
        if (oldName.empty()) {
          RecordDosError(reason::kBadPath);
          return;
        }
        std::string oldPath = oldName;
        int drive = 0;
        if (oldName.size() >= 2 && oldName[1] == ':') {
          drive = (static_cast<unsigned char>(oldName[0]) & ~0x20) - 'A' + 1;
          oldPath = oldName.substr(2);
        } else {
          drive = guard.Call([] { return kernel::GetCurrentDrive(); }) + 1;
        }
        if (!QueryableDrive(drive) || drive == 0) {
          RecordDosError(kernel::kInvalidDrive);
          return;
        }
        block[fcb::kDrive] = static_cast<std::uint8_t>(drive);
        letter = {static_cast<char>('A' + drive - 1), ':'};
        if (oldPath.size() > kMaxOldPath) {
          RecordDosError(reason::kBadPath);
          return;
        }

        std::string current;
        int code = guard.Call([&] { return kernel::GetCurrentDirectory(drive, current); });
        if (code != kernel::kOk) {
          RecordDosError(code);
          return;
        }
        noted = letter + "\\" + current;

        code = guard.Call([&] { return kernel::ChangeDirectory(letter + oldPath); });
        if (code != kernel::kOk) {  // also an old name that is a file, not a directory
          RecordDosError(code);
          return;
        }
        changed = true;

        if (guard.Call([&] { return kernel::ChangeDirectory(letter + ".."); }) != kernel::kOk) {
          pending = reason::kAccessDenied;
          return finish(guard);
        }

        const std::string lastPart = oldPath.substr(static_cast<std::size_t>(FindLast(-1, oldPath, "\\")));
        if (!FitsBlock(lastPart)) {
          pending = reason::kBadPath;
          return finish(guard);
        }
        NameToBlock(lastPart, &block[fcb::kOldName]);

        if (newName.empty() || newName.size() > kMaxNewName) {
          pending = reason::kBadPath;
          return finish(guard);
        }
        NameToBlock(newName, &block[fcb::kNewName]);

        if (!FcbRename(guard, block)) {
          std::uint8_t attributes = 0;
          if (NameContainsPath(newName)) {
            pending = reason::kBadPath;
          } else if (Exists(guard, letter + newName, attributes)) {
            pending = reason::kTargetExists;
          } else {
            pending = reason::kAccessDenied;
          }
        }
        finish(guard);
      },
      // After a critical error: put the directory back; the hook's number stays.
      [&](ServiceGuard& guard) {
        pending.reset();
        finish(guard);
      });
}

}  // namespace dos
