#pragma once
// What the records of work under way (a replace, a rewrite in place: kernel/StateRecords.h)
// are named and keyed by: the medium the file is on as the host resolves it and the file's
// path on that medium, never the drive letter. Two programs with two images (or folders)
// under one letter keep two records; one image under two letters, or in two programs, one.

#include <string>
#include <string_view>

namespace dos {

struct RecordKey {
  std::string medium;  // kernel::RecordPlace: "image:/real/path:0", "folder:DEV:INODE"
  std::string path;    // "\DIR\FILE.DAT"
};

// The key of the file (or name) a DOS path gives; false where the medium cannot tell.
bool RecordKeyOf(const std::string& dosPath, RecordKey& key);

// kind, "-", 16 hex digits of the 64-bit FNV-1a hash of the medium, a line feed and the
// path (low nibble first), ".record".
std::string RecordFileName(std::string_view kind, const RecordKey& key);

// The same hash's 16 digits of any text, low nibble first.
std::string HashDigits(const std::string& text);

std::string Capitals(std::string text);

// kernel::FileIdentityText of the file, "" when the path names none.
std::string FileIdentity(const std::string& path);

}  // namespace dos
