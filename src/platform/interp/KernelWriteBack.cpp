/*
 * Puts a whole new content in place of a file, or creates it, through kernel calls. Attributes and
 * free space are looked at first and decide the way: a temporary file beside the old one that then
 * takes its name, or an overwrite in place when only that fits. Both ways share one routine that
 * writes, dates and closes the handle. The first failure is the one reported.
 */
#include "platform/interp/KernelWriteBack.h"

#include <algorithm>

#include "platform/kernel/DosKernel.h"

namespace platform {

namespace {

constexpr std::size_t kWriteStep = 65536;
// The form of the module's temporaries ("~DU00001.$$$"), which a listing removes when a stop
// leaves one behind.
constexpr int kMostTemporaryNames = 99999;
constexpr int kTemporaryDigits = 5;
constexpr std::uint8_t kKeptBits = kernel::kAttrHidden | kernel::kAttrSystem;

struct Existing {
  bool exists = false;
  std::uint8_t attributes = 0;
  std::uint64_t size = 0;
};

// Any failed search counts as no file. A directory does not count as existing either.
Existing Look(const std::string& path) {
  Existing existing;
  kernel::FindData found;
  if (kernel::FindFirst(path, kernel::kAttrHidden | kernel::kAttrSystem, found) != kernel::kOk) return existing;
  existing.exists = (found.attributes & kernel::kAttrDirectory) == 0;
  existing.attributes = found.attributes;
  existing.size = found.size;
  return existing;
}

std::string DirectoryOf(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

std::string TemporaryName(int n) {
  std::string digits = std::to_string(n);
  // 1 gets four zeros and becomes "~DU00001.$$$". The min keeps the unsigned subtraction from
  // wrapping for a number longer than five digits.
  digits.insert(0, static_cast<std::size_t>(kTemporaryDigits) - std::min<std::size_t>(digits.size(), kTemporaryDigits), '0');
  return "~DU" + digits + ".$$$";
}

// The first temporary name in the file's directory that names nothing; empty when all are
// taken.
std::string FreeNameBeside(const std::string& path) {
  for (int n = 1; n <= kMostTemporaryNames; ++n) {
    const std::string candidate = DirectoryOf(path) + TemporaryName(n);
    std::uint8_t attributes = 0;
    // Only "file not found" proves a name free. Other errors pass on to the next number, so a
    // directory that cannot be reached ends with an empty name.
    if (kernel::GetAttributes(candidate, attributes) == kernel::kFileNotFound) return candidate;
  }
  return {};
}

WriteBackResult FromError(int error) {
  if (error == kernel::kOk) return WriteBackResult::kWritten;
  if (error == kernel::kWriteProtected) return WriteBackResult::kWriteProtected;
  return WriteBackResult::kFailed;
}

// The bytes into an open file from its position; kNoRoom when the disk filled up.
WriteBackResult WriteAll(int handle, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t step = std::min(kWriteStep, bytes.size() - done);
    std::size_t written = 0;
    if (const int error = kernel::Write(handle, bytes.data() + done, step, written)) return FromError(error);
    // A full disk shows as a short count without an error code, so the count has to be checked as
    // well.
    if (written < step) return WriteBackResult::kNoRoom;
    done += written;
  }
  return WriteBackResult::kWritten;
}

// Writes, dates and closes an open file; the first failure.
WriteBackResult Fill(int handle, const std::string& bytes, std::uint16_t date, std::uint16_t time, bool truncate) {
  WriteBackResult result = WriteAll(handle, bytes);
  std::size_t none = 0;
  // A write of zero bytes cuts the file at the current position, as in DOS. After 100 new bytes
  // over an old 300 this drops the other 200, so it must come after all the bytes are written.
  if (result == WriteBackResult::kWritten && truncate) result = FromError(kernel::Write(handle, nullptr, 0, none));
  if (result == WriteBackResult::kWritten) result = FromError(kernel::SetFileDateTime(handle, date, time));
  // The handle is closed after a failure too, and a close error counts only when nothing failed
  // before it.
  const int closed = kernel::Close(handle);
  if (result == WriteBackResult::kWritten && closed != kernel::kOk) result = FromError(closed);
  return result;
}

WriteBackResult WriteBeside(const std::string& path, const std::string& bytes, std::uint16_t date,
                            std::uint16_t time, const Existing& old) {
  const std::string temporary = FreeNameBeside(path);
  if (temporary.empty()) return WriteBackResult::kFailed;
  int handle = -1;
  if (const int error = kernel::Create(temporary, 0, handle)) {
    // A full directory (no entry, no cluster for it to grow) is a disk without room.
    return error == kernel::kAccessDenied ? WriteBackResult::kNoRoom : FromError(error);
  }
  const WriteBackResult filled = Fill(handle, bytes, date, time, false);
  // The old file is not touched until the temporary one is complete and closed. If filling failed,
  // named stays kOk and the swap is skipped.
  const int named = filled != WriteBackResult::kWritten ? kernel::kOk
                    : old.exists                        ? kernel::ReplaceFile(temporary, path)
                                                        : kernel::Rename(temporary, path);
  if (filled != WriteBackResult::kWritten || named != kernel::kOk) {
    kernel::Delete(temporary);
    return filled != WriteBackResult::kWritten ? filled : FromError(named);
  }
  // The temporary file was created with no attributes, so the old hidden and system bits have to
  // be set again under the final name.
  if ((old.attributes & kKeptBits) != 0) kernel::SetAttributes(path, (old.attributes & kKeptBits) | kernel::kAttrArchive);
  return WriteBackResult::kWritten;
}

// The old content is overwritten from its start, so a failure part-way leaves neither version
// whole.
WriteBackResult WriteInPlace(const std::string& path, const std::string& bytes, std::uint16_t date,
                             std::uint16_t time) {
  int handle = -1;
  if (const int error = kernel::Open(path, kernel::kOpenWrite, handle)) return FromError(error);
  return Fill(handle, bytes, date, time, true);
}

int DriveOf(const std::string& path) { return (path[0] & ~0x20) - 'A'; }

// The bytes a size takes on the drive, in whole clusters; the free bytes.
struct Room {
  bool known = false;
  std::uint64_t cluster = 1;
  std::uint64_t free = 0;
  // With clusters of 2048 bytes, 1 byte takes 2048, 2049 bytes take 4096 and an empty file takes
  // 0.
  std::uint64_t Taken(std::uint64_t size) const { return (size + cluster - 1) / cluster * cluster; }
};

Room RoomOn(int drive) {
  Room room;
  kernel::DiskFigures figures;
  // DriveOf counts A as 0 while this call is given A as 1.
  if (!kernel::GetDiskFigures(drive + 1, figures)) return room;
  room.known = true;
  // At least 1, because Taken divides by it.
  room.cluster = std::max<std::uint64_t>(1, std::uint64_t{figures.sectorsPerCluster} * figures.bytesPerSector);
  room.free = room.cluster * figures.freeClusters;
  return room;
}

}  // namespace

WriteBackResult WriteFileBack(const std::string& path, const std::string& bytes, std::uint16_t date,
                              std::uint16_t time) {
  const Existing old = Look(path);
  if (old.exists && (old.attributes & kernel::kAttrReadOnly) != 0) return WriteBackResult::kReadOnlyFile;
  const Room room = RoomOn(DriveOf(path));
  const std::uint64_t needed = room.Taken(bytes.size());
  // Without disk figures the write beside is tried anyway, and its result is final: nothing shows
  // whether an overwrite would fit.
  if (!room.known || needed <= room.free) {
    const WriteBackResult beside = WriteBeside(path, bytes, date, time, old);
    if (beside != WriteBackResult::kNoRoom || !room.known) return beside;
  }
  // With 2048-byte clusters, 4096 bytes free and an old file of 5000 (taking 6144), a new content
  // of 9000 takes 10240. That is too much beside the old file but exactly fits once its clusters
  // are reused, so it goes in place.
  if (!old.exists || needed > room.free + room.Taken(old.size)) return WriteBackResult::kNoRoom;
  return WriteInPlace(path, bytes, date, time);
}

}  // namespace platform
