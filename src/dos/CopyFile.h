#pragma once
// Copying one file through a buffer the caller supplies, under the service guard.

#include <string>

namespace dos {

// The buffer must be longer than 64 bytes: it is the size of every read and holds each
// path while it is handed to the system.
inline constexpr std::size_t kMinCopyBuffer = 65;

// Copies the source to the destination: the data and the last-written date and time; the
// copy is a normal file, and an existing destination is replaced. Afterwards DosFailed
// tells whether it worked and GetDosError why not:
//   83  the buffer is 64 bytes or shorter (nothing opened)
//   64  a path is empty or longer than 64 characters
//   61  the destination disk filled up; the partial copy is deleted
//   67  the destination could not be created and does not exist (its directory is full)
//   87  the destination exists and is read-only (left unchanged)
//   75  the destination could not be created for another reason of access, or it is the
//       source file itself (under any name): refused before anything is created, so the
//       file is never emptied
// A device error during the copy (not ready, write-protected, read or write fault) ends it
// with that error, and so does a request to end the program (73, between two steps of the
// copy, while rt::EndHold holds it); a partly written destination then remains.
void CopyFile(const std::string& source, const std::string& destination, std::string& buffer);

// The same for a destination that does not exist yet: the copy is made as a file without
// a name and takes the destination's name only once complete and dated, so that a stop
// at any moment leaves nothing of it or the whole copy, and a failure leaves nothing at
// all. False, with nothing changed and no error, where it was not made so: the
// destination's drive makes no file without a name (an image, a drive of fixed capacity,
// a host file system without them), the destination is there after all or its name was
// taken before the copy could be named (nothing is replaced): the caller then copies
// another way, which meets what is there as it would.
bool CopyFileAsNew(const std::string& source, const std::string& destination, std::string& buffer);

}  // namespace dos
