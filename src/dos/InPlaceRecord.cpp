/*
 * Keeps a small text record per file so that interrupted work can be taken up again, and copies a
 * file's stamp to its replacement. Saving, loading and dropping all capitalise the path and hash
 * it into the record's name, so they meet at the same record. Loading then checks the contents
 * against the file as it is now before handing anything out.
 */
#include "dos/InPlaceRecord.h"

#include <sstream>

#include "dos/ServiceGuard.h"
#include "platform/kernel/DosKernel.h"
#include "platform/kernel/StateRecords.h"

namespace dos {

namespace kernel = platform::kernel;

namespace {

std::string Capitals(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string RecordName(const std::string& path) {
  std::ostringstream name;
  name << "fix-" << std::hex << BlockHash(path.data(), path.size()) << ".record";
  return name.str();
}

// An empty text stands for failure, and both loading and saving refuse to go on with it.
std::string Identity(const std::string& path) {
  std::string identity;
  return kernel::FileIdentityText(path, identity) == kernel::kOk ? identity : std::string();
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
  std::string text;
  if (!kernel::ReadStateRecord(RecordName(full), text)) return false;
  std::istringstream lines(text);
  std::string line, drive, identity;
  InPlaceRecord read;
  while (std::getline(lines, line)) {
    const std::size_t equals = line.find('=');
    // Lines without an equals sign and unknown keys are skipped; a missing number stays 0.
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    std::istringstream number(value);
    if (key == "drive") drive = value;
    if (key == "path") read.path = value;
    if (key == "identity") identity = value;
    if (key == "length") number >> read.length;
    if (key == "offset") number >> read.offset;
    if (key == "block") number >> std::hex >> read.blockHash;
  }
  // The path is compared because two paths could share a hash. The offset must lie inside the
  // file: with length 1000, 999 passes and 1000 does not, so an empty file never has a usable
  // record.
  if (read.path != full || drive != full.substr(0, 1) || read.length != length || identity.empty() ||
      identity != Identity(full) || read.offset < 0 || read.offset >= length)
    return false;
  // Assigned only after all checks, so the caller's record is untouched on false.
  record = read;
  return true;
}

bool SaveInPlaceRecord(const InPlaceRecord& record) {
  const std::string full = Capitals(record.path);
  const std::string identity = Identity(full);
  if (identity.empty()) return false;
  std::ostringstream text;
  // The hash goes last because std::hex stays in force on the stream, and length and offset are
  // read back as decimal.
  text << "drive=" << full.substr(0, 1) << "\npath=" << full << "\nlength=" << record.length
       << "\nidentity=" << identity << "\noffset=" << record.offset << "\nblock=" << std::hex << record.blockHash
       << "\n";
  return kernel::WriteStateRecord(RecordName(full), text.str());
}

void DropInPlaceRecord(const std::string& path) { kernel::RemoveStateRecord(RecordName(Capitals(path))); }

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
