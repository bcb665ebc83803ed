#pragma once
// Drive services: selecting a drive, asking whether one exists, which one is current,
// whether one can be read, and its free and total bytes. None of them raises an error;
// each leaves its outcome in the error state.

#include <cstdint>
#include <memory>
#include <string>

namespace dos {

// Makes the drive named by the text current; 82 for an empty text, 77 when the system
// does not accept the drive.
void SelectDrive(const std::string& drive);

// -1 when the system accepts the drive as its current drive, else 0 (also for an empty
// text). The current drive is left as it was, and the drive's media are not touched.
int DriveExists(const std::string& text);

// The character code of the current drive's letter (65 for A).
int CurrentDriveLetter();

// -1 when the drive's current directory can be read, else 0; a drive that is not ready
// fails without any prompt. An empty text is the current drive.
int DriveReadable(const std::string& text);

// Free and total bytes of a drive from its allocation figures: (sectors per cluster x
// bytes per sector, kept to 16 bits) x clusters, a 32-bit figure. 0 with 77 recorded for
// a drive the system rejects, 0 after a critical error. An empty text is the current drive.
std::uint32_t DiskFreeBytes(const std::string& drive);
std::uint32_t DiskTotalBytes(const std::string& drive);

// For a run of requests with nothing asked of the user between them (the copy of many
// files): while an object lives, the drives keep their disks open from one request to the
// next instead of opening them for each. Let it go before anything is asked, so that no
// disk stays open while the user may change it.
class DrivesKeptOpen {
 public:
  DrivesKeptOpen();
  ~DrivesKeptOpen();
  DrivesKeptOpen(const DrivesKeptOpen&) = delete;
  DrivesKeptOpen& operator=(const DrivesKeptOpen&) = delete;

 private:
  struct Held;
  std::unique_ptr<Held> held_;
};

// For a wait on the user that may come inside such a run (the run-time error screen):
// while an object lives, the drives kept open let go of their disks; kept open again after.
class DrivesLetGo {
 public:
  DrivesLetGo();
  ~DrivesLetGo();
  DrivesLetGo(const DrivesLetGo&) = delete;
  DrivesLetGo& operator=(const DrivesLetGo&) = delete;

 private:
  struct Released;
  std::unique_ptr<Released> released_;
};

}  // namespace dos
