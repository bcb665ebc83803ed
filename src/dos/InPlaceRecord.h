#pragma once
// What a file rewritten in place leaves while the work is under way, so that the next run
// over that file finishes it: the file (its full DOS path, length and identity), the
// offset reached, and a hash of the bytes of the block at that offset as they were before
// it was rewritten. No password or key is kept. The records live in the module's state
// folder (platform/kernel/StateRecords.h).

#include <cstdint>
#include <string>

namespace dos {

struct InPlaceRecord {
  std::string path;         // the full DOS path, "A:\DIR\FILE.DAT"
  std::int64_t length = 0;  // the file's length
  std::int64_t offset = 0;  // everything before it is done
  std::uint64_t blockHash = 0;  // of the block at offset before it was rewritten
};

// The record of the file at path, when there is one and the file is still the one it was
// made for (same medium, path on it, length and identity). A record is named after the
// medium and the path on it (RecordKeys.h), so that another program's work on another
// medium under the same drive letter keeps its own; one named after the DOS path alone, as
// the module named them before, is taken up as well when it is this file's.
bool LoadInPlaceRecord(const std::string& path, std::int64_t length, InPlaceRecord& record);
// False when it cannot be written (the work should then not go on in place).
bool SaveInPlaceRecord(const InPlaceRecord& record);
// The file's records go: one named after the DOS path alone only when it is this file's
// (its length, its identity), never another medium's.
void DropInPlaceRecord(const std::string& path, std::int64_t length);

// 64-bit FNV-1a, the hash the records keep.
std::uint64_t BlockHash(const char* bytes, std::size_t count, std::uint64_t hash = 14695981039346656037ull);

// Gives the file at to the last-written date and time, the host's read and execute bits
// and the attributes of the file at from (a rewritten file keeping its original's).
void TakeOverStamp(const std::string& from, const std::string& to);

}  // namespace dos
