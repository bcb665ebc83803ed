/*
 * Keeps the capacity record by way of the root's open descriptor. Reading checks a fixed key and
 * looks the rest up by name, and a failure at any step counts as no record.
 */
#include "platform/drives/MediumRecord.h"

#include "platform/drives/HostFd.h"
#include "platform/drives/WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform::drives {

namespace {

constexpr std::string_view kSizeKey = "size=";
// Only the first 64 bytes are read; anything past them is ignored.
constexpr std::size_t kLongestRecord = 64;

}  // namespace

const DiskFormat* ReadMediumRecord(int rootFd) {
  const std::string name(kMediumRecordName);
  // A symlink under this name fails to open, and O_NONBLOCK keeps a FIFO there from hanging the
  // call.
  HostFd fd(openat(rootFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return nullptr;
  char text[kLongestRecord];
  const ssize_t n = read(fd.get(), text, sizeof text);
  if (n <= 0) return nullptr;
  std::string_view record(text, static_cast<std::size_t>(n));
  if (!record.starts_with(kSizeKey)) return nullptr;
  record.remove_prefix(kSizeKey.size());
  // "size=360K\r\n" gives "360K"; without a line end the whole rest is the name.
  record = record.substr(0, record.find_first_of("\r\n"));
  return FindDiskFormat(record);
}

// Written whole: a failed write never leaves half a record.
int WriteMediumRecord(int rootFd, const DiskFormat& format) {
  const std::string text = std::string(kSizeKey) + std::string(format.name) + "\n";
  return WriteWholeFileAt(rootFd, std::string(kMediumRecordName), text, 0644);
}

bool IsMediumRecord(std::string_view hostName) { return hostName == kMediumRecordName; }

}  // namespace platform::drives
