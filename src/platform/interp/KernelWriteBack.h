#pragma once
// A file's new content written onto a drive through the kernel, the way Copy replaces a
// file: beside the old one under a temporary name of the module's temporaries' form
// (~DU00001.$$$, the first free one in its directory, which a later listing removes should
// a stop leave it), then renamed over the old one, so that a failure part-way leaves the
// old file whole. In place only where both would not fit on
// the disk and the new content fits where the old one was; where it fits in neither,
// nothing is written. A new file is written under the temporary name too and gets its own
// name only when complete. The hidden and system bits of the old file stay.

#include <cstdint>
#include <string>

namespace platform {

enum class WriteBackResult { kWritten, kNoRoom, kWriteProtected, kReadOnlyFile, kFailed };

// path: a full DOS path. date and time: the DOS date and time the file gets.
WriteBackResult WriteFileBack(const std::string& path, const std::string& bytes, std::uint16_t date,
                              std::uint16_t time);

}  // namespace platform
