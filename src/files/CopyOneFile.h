#pragma once
// One file of the copy run, copied so that nothing half-written is ever left under a real
// name: the copy is written beside the destination under a temporary name
// (dos/Temporaries.h) and takes the destination's name only when complete, in one step
// over an older file of that name, so that a failure or a stop leaves the destination as it was.
// Only on a drive of fixed capacity where both would not fit does the older file go first,
// as DOS replaces it. A request to end the program waits until the file is complete or
// its copy removed.

#include <cstdint>
#include <string>

namespace files {

// Afterwards DosFailed and GetDosError tell how it went, as after CopyFile. The sizes are
// those the caller just measured (the source's size and the destination disk's free space).
void CopyOneFile(const std::string& source, const std::string& destination, std::string& buffer,
                 bool destinationExists, std::int64_t sourceSize, std::int64_t freeSpace);

}  // namespace files
