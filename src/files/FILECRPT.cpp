#include "files/FILECRPT.h"

#include <algorithm>

#include "dos/HandleServices.h"
#include "dos/ServiceErrorState.h"

namespace filecrpt {

namespace {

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

// Rewrites the open file run by run; false when a read or write failed.
bool ScrambleOpenFile(int& handle, std::int64_t length, const std::string& key) {
  const std::int64_t block = BlockLength(length, static_cast<std::int64_t>(key.size()));
  const std::string pattern = BlockPattern(key, block);
  const std::int64_t blocksPerRun = std::max<std::int64_t>(1, kRunBytes / block);
  std::string run;
  for (std::int64_t position = 0; position < length;) {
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

void ScrambleFile(const std::string& name, const std::string& password) {
  std::string key = KeyForPassword(password);
  if (key.empty()) return;
  int handle = dos::kNoHandle;
  dos::OpenFile(name, handle);
  if (!dos::DosFailed()) {
    const std::int64_t length = dos::FileLength(handle);
    if (length > 0) ScrambleOpenFile(handle, length, key);
    dos::CloseFile(handle);
  }
  std::fill(key.begin(), key.end(), '\0');  // the key stands for the password
}

}  // namespace filecrpt
