#include "dos/Temporaries.h"

#include <algorithm>
#include <map>
#include <vector>

#include "dos/PathArea.h"
#include "dos/RecordKeys.h"
#include "dos/ServiceErrorState.h"
#include "dos/ServiceGuard.h"
#include "platform/kernel/DosKernel.h"
#include "platform/kernel/StateRecords.h"
#include "platform/kernel/TemporaryNames.h"

namespace dos {

namespace kernel = platform::kernel;

namespace {

constexpr std::uint8_t kTemporaryAttributes = kernel::kAttrHidden | kernel::kAttrSystem;

// A record's "key=value" lines.
std::map<std::string, std::string> RecordFields(const std::string& text) {
  std::map<std::string, std::string> fields;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::size_t equals = text.find('=', at);
    if (equals < end) fields.emplace(text.substr(at, equals - at), text.substr(equals + 1, end - equals - 1));
    at = end + 1;
  }
  return fields;
}

// The record of a replace under way, named after the medium and the temporary's path on
// it (RecordKeys.h): the medium, the temporary and the file whose name it takes (paths on
// the medium), the temporary's identity and what its entry held (kernel::EntryStampText;
// none where the kind keeps no entries of its own, and none in the records of the module
// before it kept them), so that a later temporary in the same entry is not taken for it.
std::string RecordText(const RecordKey& from, const std::string& to, const std::string& identity, const std::string& entry) {
  return "medium=" + from.medium + "\nfrom=" + from.path + "\nto=" + to + "\nidentity=" + identity + "\n" +
         (entry.empty() ? std::string() : "entry=" + entry + "\n");
}

std::string EntryOf(const std::string& path) {
  std::string stamp;
  return kernel::EntryStampText(path, stamp) == kernel::kOk ? stamp : std::string();
}

// Named after the temporary's full DOS path, drive letter and all, by the module before
// records were named after the medium: understood still, the identity telling the image.
std::string LetterRecordName(const std::string& temporary) { return "replace-" + HashDigits(Capitals(temporary)) + ".record"; }

// An identity's space, the numbers after it left out ("image:/a.img:9728:0": "image:/a.img").
std::string SpaceOf(const std::string& identity) {
  const std::size_t last = identity.rfind(':');
  const std::size_t before = last == std::string::npos || last == 0 ? std::string::npos : identity.rfind(':', last - 1);
  return before == std::string::npos ? std::string() : identity.substr(0, before);
}

// What the sweep found of a replace under way for a temporary: the record's name, whether
// it is the temporary's own (the target's DOS path then), and whether it may go when it is
// not (made for another file on the same medium since, or gone with it); a record of
// another medium is never touched here.
struct Pending {
  std::string name;
  bool own = false;
  bool drop = false;
  std::string target;
};

bool PendingOnMedium(const std::string& temporary, Pending& pending) {
  RecordKey key;
  std::string text;
  if (!RecordKeyOf(temporary, key) || !kernel::ReadStateRecord(RecordFileName("pending-replace", key), text)) return false;
  const std::map<std::string, std::string> fields = RecordFields(text);
  const auto field = [&](const char* name) {
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
  };
  if (field("medium") != key.medium || field("from") != key.path) return false;  // another's under a like name
  pending.name = RecordFileName("pending-replace", key);
  const std::string identity = FileIdentity(temporary), entry = EntryOf(temporary);
  pending.own = !identity.empty() && (text == RecordText(key, field("to"), identity, entry) ||
                                      text == RecordText(key, field("to"), identity, ""));
  pending.drop = !pending.own;
  const std::size_t colon = temporary.size() > 1 && temporary[1] == ':' ? 2 : 0;
  pending.target = temporary.substr(0, colon) + field("to");
  return true;
}

bool PendingByLetter(const std::string& temporary, Pending& pending) {
  std::string text;
  if (!kernel::ReadStateRecord(LetterRecordName(temporary), text)) return false;
  const std::map<std::string, std::string> fields = RecordFields(text);
  const auto to = fields.find("to"), recorded = fields.find("identity");
  if (to == fields.end() || recorded == fields.end()) return false;
  const std::string identity = FileIdentity(temporary);
  pending.name = LetterRecordName(temporary);
  pending.target = to->second;
  pending.own = !identity.empty() && text == "from=" + Capitals(temporary) + "\nto=" + to->second + "\nidentity=" + identity + "\n";
  // The identity's space names the image, not the volume on it: the record is this
  // medium's only where the image is one volume, from its start (no partitions).
  RecordKey key;
  const bool wholeImage = RecordKeyOf(temporary, key) && key.medium.starts_with("image:") && key.medium.ends_with(":0");
  pending.drop = !pending.own && wholeImage && !identity.empty() && SpaceOf(recorded->second) == SpaceOf(identity);
  return true;
}

// What the sweep does with a temporary left behind: with its own record and its target gone,
// a replace stopped between deleting the older file and renaming the complete one (a drive
// that cannot do both in one step): it takes the target's name; otherwise it goes. Either
// is refused for one in flight elsewhere, which stays with its record, the record of its
// replace under way; a record not the temporary's own goes anyway, when it was made for
// this medium.
void SweepTemporary(ServiceGuard& guard, const std::string& path) {
  Pending pending;
  const bool recorded = PendingOnMedium(path, pending) || PendingByLetter(path, pending);
  std::uint8_t attributes = 0;
  const bool targetGone =
      pending.own && guard.Call([&] { return kernel::GetAttributes(pending.target, attributes); }) == kernel::kFileNotFound;
  const int code = targetGone ? guard.Call([&] { return kernel::RenameTemporary(path, pending.target); })
                              : guard.Call([&] { return kernel::DeleteTemporary(path); });
  if (recorded && ((pending.own && code == kernel::kOk) || pending.drop)) kernel::RemoveStateRecord(pending.name);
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
  std::string pending;
  RecordKey source, target;
  if (!kernel::ReplacesInOneStep(to) && RecordKeyOf(from, source) && RecordKeyOf(to, target)) {
    pending = RecordFileName("pending-replace", source);
    kernel::WriteStateRecord(pending, RecordText(source, target.path, FileIdentity(from), EntryOf(from)));
  }
  RunService([&](ServiceGuard& guard) {
    const int code = guard.Call([&] { return kernel::ReplaceFile(from, to); });
    if (code != kernel::kOk) RecordDosError(code);
  });
  if (!pending.empty()) kernel::RemoveStateRecord(pending);
}

}  // namespace dos
