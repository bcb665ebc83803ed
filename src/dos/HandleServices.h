#pragma once
// File handle services: open, close, read, write, seek and length, each under the service
// guard, each leaving its outcome in the error state (DosFailed, GetDosError).
// Buffers are counted byte strings: their length is the number of bytes to read or write.
// Positions and lengths are 64-bit, so files of 2 GiB and more are handled whole.

#include <cstdint>
#include <string>

namespace dos {

inline constexpr int kNoHandle = -1;

// Opens an existing file for reading and writing; the handle, or -1.
void OpenFile(const std::string& name, int& handle);
// Handles 0-4 (the standard devices) are refused with 52.
void CloseFile(int& handle);
// Reads as many bytes as the buffer is long; a short read records 62 and leaves the
// bytes beyond those read as they were.
void ReadBlock(int& handle, std::string& buffer);
// Writes the whole buffer; an empty buffer records 83 and writes nothing, a short write 61.
void WriteBlock(int& handle, std::string& buffer);
// Moves the position to that many bytes from the start of the file.
void SeekFile(int& handle, std::int64_t& position);
// The file's length, with the position left where it was; -1 on failure.
std::int64_t FileLength(int& handle);

}  // namespace dos
