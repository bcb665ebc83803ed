#include "files/FILECRPT.h"

#include <algorithm>

#include "dos/CopyFile.h"
#include "dos/DriveCapacity.h"
#include "dos/DriveServices.h"
#include "dos/FileQueries.h"
#include "dos/HandleServices.h"
#include "dos/InPlaceRecord.h"
#include "dos/ServiceErrorState.h"
#include "dos/Temporaries.h"
#include "rt/EndHold.h"
#include "rt/Files.h"

namespace filecrpt {

namespace {

constexpr int kDiskFull = 61, kDirectoryFull = 67;
constexpr std::size_t kCopyBuffer = 15360;

// The key stands for the password: its bytes are blanked before it goes.
void Forget(std::string& key) { std::fill(key.begin(), key.end(), '\0'); }

// Blocks are read and written several at a time, in runs of about this many bytes; the
// bytes that reach the file are those of one block at a time.
constexpr std::int64_t kRunBytes = std::int64_t{1} << 20;

// The key repeated over one block's length: XORing a block with it is XORing the block
// with the key restarted at the block's first byte.
std::string BlockPattern(const std::string& key, std::int64_t blockLength) {
  std::string pattern(static_cast<std::size_t>(blockLength), '\0');
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = key[i % key.size()];
  return pattern;
}

// XORs every block of the run with the pattern (the last block may be shorter).
void ScrambleRun(std::string& run, const std::string& pattern) {
  const std::size_t block = pattern.size();
  for (std::size_t start = 0; start < run.size(); start += block) {
    const std::size_t n = std::min(block, run.size() - start);
    char* bytes = run.data() + start;
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(bytes[i] ^ pattern[i]);
  }
}

// Scrambles the open file run by run from position to its end; false when a read or
// write failed or the program is to end (checked between runs: the run in hand is
// finished first).
bool ScrambleOpenFile(int& handle, std::int64_t length, const std::string& key, std::int64_t position = 0) {
  const std::int64_t block = BlockLength(length, static_cast<std::int64_t>(key.size()));
  const std::string pattern = BlockPattern(key, block);
  const std::int64_t blocksPerRun = std::max<std::int64_t>(1, kRunBytes / block);
  std::string run;
  while (position < length) {
    if (rt::EndRequested()) return false;
    run.resize(static_cast<std::size_t>(std::min(blocksPerRun * block, length - position)));
    dos::ReadBlock(handle, run);
    if (dos::DosFailed()) return false;  // not read whole: nothing of it is written back
    ScrambleRun(run, pattern);
    dos::SeekFile(handle, position);
    if (dos::DosFailed()) return false;
    dos::WriteBlock(handle, run);
    if (dos::DosFailed()) return false;
    position += static_cast<std::int64_t>(run.size());
  }
  return true;
}

std::string DirectoryOf(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

// Whether a copy of the file fits beside it: always, but on a diskette too full for both.
bool RoomBeside(const std::string& name, std::int64_t length) {
  if (dos::DriveHasFixedCapacity(name) == 0) return true;
  return length <= static_cast<std::int64_t>(dos::DiskFreeBytes(name.substr(0, 1)));
}

enum class Beside { kDone, kFailed, kNoRoom };

// The scrambled file written beside the original (a copy, then scrambled), given its date,
// permissions and attributes, and renamed over it when complete: a stop at any moment
// leaves the original as it was, with at most a temporary the next listing removes.
Beside ScrambleBeside(const std::string& name, std::int64_t length, const std::string& key) {
  const std::string beside = dos::FreeTemporaryName(DirectoryOf(name));
  if (beside.empty()) return Beside::kNoRoom;
  std::string buffer(kCopyBuffer, '\0');
  dos::CopyFile(name, beside, buffer);
  const int copyError = dos::DosFailed() ? dos::GetDosError() : 0;
  bool done = copyError == 0;
  if (done) {
    int handle = dos::kNoHandle;
    dos::OpenFile(beside, handle);
    done = !dos::DosFailed() && ScrambleOpenFile(handle, length, key);
    if (handle != dos::kNoHandle) dos::CloseFile(handle);
    done = done && !dos::DosFailed();
  }
  if (done) {
    dos::TakeOverStamp(name, beside);
    dos::ReplaceFile(beside, name);
    done = !dos::DosFailed();
  }
  if (!done && dos::FileExists(beside)) rt::DeleteFile(beside);
  // Both did not fit after all (clusters, a full root directory) on a diskette.
  if ((copyError == kDiskFull || copyError == kDirectoryFull) && dos::DriveHasFixedCapacity(name) != 0)
    return Beside::kNoRoom;
  return done ? Beside::kDone : Beside::kFailed;
}

// The bytes of the block as they were, from what the file holds now: a write stopped
// part-way leaves its first bytes scrambled and the rest as they were, so the one split
// whose unscrambled form has the recorded hash tells how far it came. False when none has
// (another password, or a file changed since).
bool OriginalOfBlock(std::string& block, const std::string& pattern, std::uint64_t hash) {
  std::string original = block;
  for (std::size_t split = 0; split <= block.size(); ++split) {
    if (split > 0) original[split - 1] = static_cast<char>(block[split - 1] ^ pattern[split - 1]);
    if (dos::BlockHash(original.data(), original.size()) == hash) {
      block = original;
      return true;
    }
  }
  return false;
}

// The file scrambled in place block by block, a record of the offset reached written
// before each block (dos/InPlaceRecord.h), so that a stop at any moment can be finished by
// the next Fix of the file; a record the file has already is taken up where it ends.
void ScrambleInPlace(int& handle, const std::string& name, std::int64_t length, const std::string& key) {
  const std::int64_t blockLength = BlockLength(length, static_cast<std::int64_t>(key.size()));
  const std::string pattern = BlockPattern(key, blockLength);
  dos::InPlaceRecord record;
  const bool resuming = dos::LoadInPlaceRecord(name, length, record);
  std::int64_t position = resuming ? record.offset : 0;
  if (resuming && position % blockLength != 0) return;  // made for another password
  std::string block;
  bool first = true;
  while (position < length) {
    if (rt::EndRequested()) return;  // the record stands: the next Fix finishes the file
    block.resize(static_cast<std::size_t>(std::min(blockLength, length - position)));
    std::int64_t at = position;
    dos::SeekFile(handle, at);
    if (dos::DosFailed()) return;
    dos::ReadBlock(handle, block);
    if (dos::DosFailed()) return;
    if (resuming && first) {
      if (!OriginalOfBlock(block, pattern, record.blockHash)) return;
    } else {
      record = {name, length, position, dos::BlockHash(block.data(), block.size())};
      if (!dos::SaveInPlaceRecord(record)) return;
    }
    first = false;
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(block[i] ^ pattern[i]);
    at = position;
    dos::SeekFile(handle, at);
    if (dos::DosFailed()) return;
    dos::WriteBlock(handle, block);
    if (dos::DosFailed()) return;
    position += static_cast<std::int64_t>(block.size());
  }
  dos::DropInPlaceRecord(name, length);
}

}  // namespace

void XorWithKey(std::string& text, const std::string& key) {
  if (text.empty() || key.empty()) return;
  for (std::size_t k = 0; k < text.size(); ++k) text[k] = static_cast<char>(text[k] ^ key[k % key.size()]);
}

std::string KeyForPassword(const std::string& password) {
  std::string key = password;
  const std::string mix(KeyMixConstant.begin(), KeyMixConstant.end());
  XorWithKey(key, mix);
  return key;
}

std::int64_t BlockLength(std::int64_t length, std::int64_t keyLength) {
  std::int64_t block = std::min(kMaxBlock, length);
  if (keyLength > 0) block -= length % keyLength;
  return block == 0 ? length : block;
}

bool InterruptedInPlace(const std::string& name, std::int64_t& offset, std::int64_t& length) {
  int handle = dos::kNoHandle;
  dos::OpenFile(name, handle);
  if (dos::DosFailed()) return false;
  length = dos::FileLength(handle);
  dos::CloseFile(handle);
  dos::InPlaceRecord record;
  if (!dos::LoadInPlaceRecord(name, length, record)) return false;
  offset = record.offset;
  return true;
}

void ScrambleFile(const std::string& name, const std::string& password) {
  std::string key = KeyForPassword(password);
  if (key.empty()) return;
  rt::EndHold hold;  // a request to end the program waits for a point where the file is whole
  int handle = dos::kNoHandle;
  dos::OpenFile(name, handle);
  if (!dos::DosFailed()) {
    const std::int64_t length = dos::FileLength(handle);
    dos::InPlaceRecord record;
    if (length > 0 && !dos::LoadInPlaceRecord(name, length, record) && RoomBeside(name, length)) {
      dos::CloseFile(handle);
      const Beside done = ScrambleBeside(name, length, key);
      if (done != Beside::kNoRoom || rt::EndRequested()) return Forget(key);
      dos::OpenFile(name, handle);
      if (dos::DosFailed()) return Forget(key);
    }
    if (length > 0) ScrambleInPlace(handle, name, length, key);
    dos::CloseFile(handle);
  }
  Forget(key);
}

}  // namespace filecrpt
