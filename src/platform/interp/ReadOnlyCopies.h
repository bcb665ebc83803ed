#pragma once
// Where no mount namespace can hold a write-protected drive (ReadOnlyMounts.h), a host
// program started on files of such a drive gets read-only copies of them, in a private
// temporary folder: whatever it does to a copy is dropped afterwards, with a message, and
// the drive's file stays as it was. A new file on such a drive cannot be given at all.

#include <string>
#include <vector>

#include "platform/interp/HostArguments.h"

namespace platform {

class ReadOnlyCopies {
 public:
  ReadOnlyCopies() = default;
  ~ReadOnlyCopies();
  ReadOnlyCopies(const ReadOnlyCopies&) = delete;
  ReadOnlyCopies& operator=(const ReadOnlyCopies&) = delete;

  // Puts a copy in the place of each existing regular file on a write-protected drive.
  // False, with the drive, when an argument is a new file on such a drive or a copy cannot
  // be made.
  bool Make(std::vector<HostArgument>& arguments, int& drive);
  // One line for each copy the program changed (its changes were not kept).
  std::vector<std::string> Dropped() const;

 private:
  struct Copy {
    std::string original;
    std::string copy;
    int drive;
  };
  std::string folder_;
  std::vector<Copy> copies_;
};

// Whether a drive is mapped write-protected.
bool DriveWriteProtected(int drive);

}  // namespace platform
