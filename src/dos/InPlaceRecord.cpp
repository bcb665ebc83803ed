#include "dos/InPlaceRecord.h"

#include <sstream>

#include "dos/RecordKeys.h"
#include "dos/ServiceGuard.h"
#include "platform/kernel/DosKernel.h"
#include "platform/kernel/StateRecords.h"

namespace dos {

namespace kernel = platform::kernel;

namespace {

// Named after the file's full DOS path, drive letter and all, by the module before records
// were named after the medium (RecordKeys.h): understood still, the identity telling the
// medium.
std::string LetterRecordName(const std::string& path) {
  std::ostringstream name;
  name << "fix-" << std::hex << BlockHash(path.data(), path.size()) << ".record";
  return name.str();
}

// The record's fields; path and medium as given (the letter's record has a drive, no medium).
struct Fields {
  InPlaceRecord record;
  std::string medium, drive, identity;
};

Fields ParseRecord(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  Fields read;
  while (std::getline(lines, line)) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    std::istringstream number(value);
    if (key == "medium") read.medium = value;
    if (key == "drive") read.drive = value;
    if (key == "path") read.record.path = value;
    if (key == "identity") read.identity = value;
    if (key == "length") number >> read.record.length;
    if (key == "offset") number >> read.record.offset;
    if (key == "block") number >> std::hex >> read.record.blockHash;
  }
  return read;
}

// Whether what a record says is of the file as it is: its identity, length and an offset
// within it.
bool OfTheFile(const Fields& read, const std::string& identity, std::int64_t length) {
  return read.record.length == length && !identity.empty() && read.identity == identity && read.record.offset >= 0 &&
         read.record.offset < length;
}

// The letter's record of the file, when it is this file's.
bool LetterRecord(const std::string& full, std::int64_t length, Fields& read) {
  std::string text;
  if (!kernel::ReadStateRecord(LetterRecordName(full), text)) return false;
  read = ParseRecord(text);
  return read.record.path == full && read.drive == full.substr(0, 1) && OfTheFile(read, FileIdentity(full), length);
}

}  // namespace

std::uint64_t BlockHash(const char* bytes, std::size_t count, std::uint64_t hash) {
  // Passing an earlier result as the hash continues it: "A" and then "B" gives the same as "AB" at
  // once.
  for (std::size_t i = 0; i < count; ++i) {
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

bool LoadInPlaceRecord(const std::string& path, std::int64_t length, InPlaceRecord& record) {
  const std::string full = Capitals(path);
  RecordKey key;
  std::string text;
  Fields read;
  if (RecordKeyOf(full, key) && kernel::ReadStateRecord(RecordFileName("fix-in-place", key), text)) {
    read = ParseRecord(text);
    if (read.medium != key.medium || read.record.path != key.path || !OfTheFile(read, FileIdentity(full), length))
      return false;
  } else if (!LetterRecord(full, length, read)) {
    return false;
  }
  record = read.record;
  record.path = full;
  return true;
}

bool SaveInPlaceRecord(const InPlaceRecord& record) {
  const std::string full = Capitals(record.path);
  const std::string identity = FileIdentity(full);
  RecordKey key;
  if (identity.empty() || !RecordKeyOf(full, key)) return false;
  std::ostringstream text;
  text << "medium=" << key.medium << "\npath=" << key.path << "\nlength=" << record.length << "\nidentity=" << identity
       << "\noffset=" << record.offset << "\nblock=" << std::hex << record.blockHash << "\n";
  return kernel::WriteStateRecord(RecordFileName("fix-in-place", key), text.str());
}

void DropInPlaceRecord(const std::string& path, std::int64_t length) {
  const std::string full = Capitals(path);
  RecordKey key;
  if (RecordKeyOf(full, key)) kernel::RemoveStateRecord(RecordFileName("fix-in-place", key));
  Fields read;
  if (LetterRecord(full, length, read)) kernel::RemoveStateRecord(LetterRecordName(full));
}

void TakeOverStamp(const std::string& from, const std::string& to) {
  RunService([&](ServiceGuard& guard) {
    int source = -1, target = -1;
    if (guard.Call([&] { return kernel::Open(from, kernel::kOpenRead, source); }) != kernel::kOk) return;
    std::uint16_t date = 0, time = 0;
    std::uint32_t bits = 0;
    // A date or permissions that cannot be read are skipped below without stopping the rest.
    const bool dated = guard.Call([&] { return kernel::GetFileDateTime(source, date, time); }) == kernel::kOk;
    const bool permissions = kernel::GetFilePermissions(source, bits);
    guard.Call([&] { return kernel::Close(source); });
    if (guard.Call([&] { return kernel::Open(to, kernel::kOpenReadWrite, target); }) != kernel::kOk) return;
    if (dated) guard.Call([&] { return kernel::SetFileDateTime(target, date, time); });
    if (permissions) guard.Call([&] { return kernel::KeepPermissions(target, bits); });
    guard.Call([&] { return kernel::Close(target); });
    std::uint8_t attributes = 0;
    // Attributes come last, since a read-only target could not be opened for writing above.
    if (guard.Call([&] { return kernel::GetAttributes(from, attributes); }) == kernel::kOk)
      guard.Call([&] { return kernel::SetAttributes(to, attributes & ~kernel::kAttrDirectory); });
  });
}

}  // namespace dos
