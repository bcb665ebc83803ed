#include "dos/Temporaries.h"

#include <vector>

#include "dos/InPlaceRecord.h"
#include "dos/PathArea.h"
#include "dos/ServiceErrorState.h"
#include "dos/ServiceGuard.h"
#include "platform/kernel/DosKernel.h"
#include "platform/kernel/StateRecords.h"
#include "platform/kernel/TemporaryNames.h"

namespace dos {

namespace kernel = platform::kernel;

namespace {

constexpr std::uint8_t kTemporaryAttributes = kernel::kAttrHidden | kernel::kAttrSystem;

std::string Capitals(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The record of a replace under way, named after the temporary it renames.
std::string PendingName(const std::string& temporary) {
  const std::string path = Capitals(temporary);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = "replace-";
  for (std::uint64_t hash = BlockHash(path.data(), path.size()), i = 0; i < 16; ++i, hash >>= 4) name += kHex[hash & 0xF];
  return name + ".record";
}

std::string Identity(const std::string& path) {
  std::string identity;
  return kernel::FileIdentityText(path, identity) == kernel::kOk ? identity : std::string();
}

std::string RecordText(const std::string& from, const std::string& to, const std::string& identity) {
  return "from=" + Capitals(from) + "\nto=" + Capitals(to) + "\nidentity=" + identity + "\n";
}

// The target named by the record of a replace under way for this temporary, when the
// record is the temporary's own; false without one.
bool OwnRecord(const std::string& temporary, std::string& target) {
  std::string text;
  if (!kernel::ReadStateRecord(PendingName(temporary), text)) return false;
  const std::size_t to = text.find("\nto="), identity = text.find("\nidentity=");
  if (to == std::string::npos || identity == std::string::npos) return false;
  target = text.substr(to + 4, identity - to - 4);
  return text == RecordText(temporary, target, Identity(temporary));
}

// What the sweep does with a temporary left behind: with its own record and its target gone,
// a replace stopped between deleting the older file and renaming the complete one (a drive
// that cannot do both in one step): it takes the target's name; otherwise it goes. Either
// is refused for one in flight elsewhere, which stays with its record, the record of its
// replace under way; a record not the temporary's own goes anyway.
void SweepTemporary(ServiceGuard& guard, const std::string& path) {
  std::string target;
  const bool own = OwnRecord(path, target);
  std::uint8_t attributes = 0;
  const bool targetGone = own && guard.Call([&] { return kernel::GetAttributes(target, attributes); }) == kernel::kFileNotFound;
  const int code = targetGone ? guard.Call([&] { return kernel::RenameTemporary(path, target); })
                              : guard.Call([&] { return kernel::DeleteTemporary(path); });
  if (code == kernel::kOk || !own) kernel::RemoveStateRecord(PendingName(path));
}

}  // namespace

bool IsModuleTemporary(const std::string& name) { return kernel::IsTemporaryName(name); }

std::string FreeTemporaryName(const std::string& directory) {
  if (directory.size() + 12 > kMaxPathLength) return {};
  std::string free;
  RunService([&](ServiceGuard& guard) {
    std::string path;
    if (guard.Call([&] { return kernel::FreeTemporaryPath(directory, path); }) == kernel::kOk) free = path;
  });
  return free;
}

void RemoveModuleTemporaries(const std::string& directory) {
  if (directory.size() + 12 > kMaxPathLength) return;
  const std::uint16_t error = DosErrorNumber;
  RunService([&](ServiceGuard& guard) {
    std::vector<std::string> found;
    kernel::FindData entry;
    for (int code = guard.Call([&] { return kernel::FindFirst(directory + kernel::kTemporaryPattern, kTemporaryAttributes, entry); });
         code == kernel::kOk; code = guard.Call([&] { return kernel::FindNext(entry); })) {
      if ((entry.attributes & (kernel::kAttrReadOnly | kernel::kAttrDirectory)) == 0 && IsModuleTemporary(entry.name))
        found.push_back(entry.name);
    }
    for (const std::string& name : found) SweepTemporary(guard, directory + name);
  });
  DosErrorNumber = error;  // a clean-up changes nothing of what the caller reports
}

void ReplaceFile(const std::string& from, const std::string& to) {
  // Where the drive deletes the older file before the rename (an image), a stop between the
  // two would leave the complete file under its temporary name alone: the record lets the
  // next listing give it its name. A drive that replaces in one step needs none.
  const bool recorded = !kernel::ReplacesInOneStep(to);
  const std::string pending = recorded ? PendingName(from) : std::string();
  if (recorded) kernel::WriteStateRecord(pending, RecordText(from, to, Identity(from)));
  RunService([&](ServiceGuard& guard) {
    const int code = guard.Call([&] { return kernel::ReplaceFile(from, to); });
    if (code != kernel::kOk) RecordDosError(code);
  });
  if (recorded) kernel::RemoveStateRecord(pending);
}

}  // namespace dos
