#pragma once
// One file of the copy run, copied so that a failure leaves nothing half-written behind:
// a copy that fails part-way is removed and counts as not copied. A file that replaces an
// older one of the same name is written beside it and takes its name only when complete,
// so the older one survives a failure; only on a drive of fixed capacity where both would
// not fit is it replaced in place, as DOS does.

#include <cstdint>
#include <string>

namespace files {

// Afterwards DosFailed and GetDosError tell how it went, as after CopyFile. The sizes are
// those the caller just measured (the source's size and the destination disk's free space).
void CopyOneFile(const std::string& source, const std::string& destination, std::string& buffer,
                 bool destinationExists, std::int64_t sourceSize, std::int64_t freeSpace);

}  // namespace files
