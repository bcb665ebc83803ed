// Handles: files opened or created on a drive's medium, and what is done through them.

#include <algorithm>

#include "platform/drives/DosTime.h"
#include "platform/kernel/KernelInternals.h"
#include "platform/kernel/TemporaryNames.h"

namespace platform::kernel {

using namespace internal;

namespace {

// The most that one Read and one Write move in CopyThroughMemory: 1 << 20 is 1048576 bytes.
constexpr std::size_t kCopyBufferSize = std::size_t{1} << 20;

// The slot index is the handle less kFirstFileHandle, and a slot whose file is null is free, so a
// closed handle gives null just as one out of range does. The pointer goes into K().files, whose
// entries may move when NewHandle appends, so it must not be used after anything that can open a
// file.
HandleEntry* FileOf(int handle) {
  const int index = handle - kFirstFileHandle;
  auto& files = K().files;
  if (index < 0 || index >= static_cast<int>(files.size()) || !files[index].file) return nullptr;
  return &files[index];
}

// A handle for an opened file; -1 when every handle is taken (the file is then closed).
int NewHandle(HandleEntry entry) {
  auto& files = K().files;
  // Free slots are used first, lowest number first, so a closed handle's number soon comes back
  // for another file.
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].file) {
      files[i] = std::move(entry);
      return static_cast<int>(i) + kFirstFileHandle;
    }
  }
  // With n slots in use the next handle would be n + kFirstFileHandle, so kLastHandle itself can
  // still be given out.
  if (files.size() + kFirstFileHandle > kLastHandle) return -1;
  files.push_back(std::move(entry));
  return static_cast<int>(files.size()) - 1 + kFirstFileHandle;
}

// The handle is set only on success. The entry shares ownership of the drive's medium, which
// therefore lives at least as long as the handle is open, whatever the drive is mapped to later.
int Remember(std::unique_ptr<drives::OpenedFile> file, int drive, bool canRead, bool canWrite, int& handle) {
  const int newHandle = NewHandle(HandleEntry{std::move(file), drives::DriveAt(drive).medium, drive, canRead, canWrite});
  if (newHandle < 0) return kTooManyOpenFiles;
  handle = newHandle;
  return kOk;
}

// A request through a handle that changes the file, once its disk takes writes. What it
// needs of the handle is taken first: the critical-error handler may open other files.
int Changing(const HandleEntry& entry, const std::function<int()>& change) {
  const std::shared_ptr<DriveMedium> medium = entry.medium;
  return Guarded(entry.drive, [&] {
    if (medium->WriteProtected()) return drives::DeviceCondition(kCriticalWriteProtected);
    return change();
  });
}

// Copies in pieces through the public Read and Write, so each piece gets their handle checks and
// error handling. The caller passes copied as 0. A count of 2.5 MiB goes as 1, 1 and 0.5 MiB.
int CopyThroughMemory(int from, int to, std::uint64_t count, std::uint64_t& copied, bool& sourceEnded) {
  // One buffer, allocated at the first call and kept, serves every call, so two copies must not
  // run at the same time.
  static std::vector<char> buffer(kCopyBufferSize);
  while (copied < count) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count - copied, buffer.size()));
    std::size_t got = 0, written = 0;
    if (const int error = Read(from, buffer.data(), want, got)) return error;
    // This must come before the Write below: a Write of 0 bytes would cut the target off at its
    // position.
    if (got == 0) {
      sourceEnded = true;
      return kOk;
    }
    if (const int error = Write(to, buffer.data(), got, written)) return error;
    copied += written;
    if (written < got) return kOk;  // the disk is full
    if (got < want) {  // a read ends short only at the end of the file
      sourceEnded = true;
      return kOk;
    }
  }
  return kOk;
}

}  // namespace

// Only the low three bits of mode choose the access, so 0x42 counts as 2; the other bits are
// ignored here. A bad access is not announced to OnPath as writing, and is refused inside the
// request.
int Open(const std::string& path, int mode, int& handle) {
  const int access = mode & 0x07;
  const bool writing = access != kOpenRead;
  const bool valid = access <= kOpenReadWrite;
  return OnPath(path, writing && valid, [&](DriveMedium& medium, int drive, const std::string& rest) -> int {
    if (!valid) return kInvalidFunction;
    Located where;
    if (const int error = Locate(medium, drive, rest, where, true)) return error;
    if (!where.leafValid || !where.exists) return kFileNotFound;
    if (where.IsRoot()) return kAccessDenied;
    // A read-only file can still be opened for reading; a directory is refused for every access.
    if (where.info.directory || (writing && (where.info.attributes & kAttrReadOnly))) return kAccessDenied;
    std::unique_ptr<drives::OpenedFile> file;
    if (const int error = medium.Open(where.Path(), access != kOpenWrite, writing, file)) return error;
    return Remember(std::move(file), drive, access != kOpenWrite, writing, handle);
  });
}

int Create(const std::string& path, std::uint8_t attributes, int& handle) {
  return OnPath(path, true, [&](DriveMedium& medium, int drive, const std::string& rest) -> int {
    Located where;
    if (const int error = Locate(medium, drive, rest, where)) return error;
    if (!where.leafValid) return kPathNotFound;
    if (where.IsRoot()) return kAccessDenied;
    if (attributes & (kAttrVolume | kAttrDirectory)) return kAccessDenied;
    // Any other existing file goes on to the medium's create call like a new name; only
    // directories and read-only files are held back.
    if (where.exists && (where.info.directory || (where.info.attributes & kAttrReadOnly))) return kAccessDenied;
    std::unique_ptr<drives::OpenedFile> file;
    // A temporary is marked in use while it is written, for the sweeps of other programs.
    const int error = IsTemporaryName(where.leaf) ? medium.CreateTemporary(where.Path(), attributes | kAttrArchive, file)
                                                  : medium.Create(where.Path(), attributes | kAttrArchive, file);
    if (error) return error;
    return Remember(std::move(file), drive, true, true, handle);
  });
}

// A result of kOk does not mean that a file was made: the caller must look at made, and use Create
// when it is false. Errors returned from the work on the path are device conditions or a lack of
// handles.
int CreateUnnamed(const std::string& path, std::uint8_t attributes, int& handle, bool& made) {
  made = false;
  int drive = 0;
  std::string rest;
  if (SplitDrive(path, drive, rest) != kOk) return kOk;
  const std::shared_ptr<DriveMedium> medium = drives::DriveAt(drive).medium;
  if (!medium || medium->WriteProtected() || !medium->MakesUnnamed()) return kOk;
  // Whatever is not a new file's path is left to the way of Create, which answers it.
  const auto notHere = [](int error) { return drives::IsDeviceCondition(error) ? error : kOk; };
  return OnPath(path, true, [&](DriveMedium& onPath, int, const std::string&) -> int {
    Located where;
    if (const int error = Locate(onPath, drive, rest, where)) return notHere(error);
    if (!where.leafValid || where.IsRoot() || where.exists || (attributes & (kAttrVolume | kAttrDirectory))) return kOk;
    std::unique_ptr<drives::OpenedFile> file;
    // A failure that is no device condition becomes kOk with made still false, which sends the
    // caller to Create.
    if (const int error = onPath.CreateUnnamed(where.Path(), attributes | kAttrArchive, file)) return notHere(error);
    if (const int full = Remember(std::move(file), drive, true, true, handle)) return full;
    made = true;
    return kOk;
  });
}

int NameUnnamed(int handle, const std::string& path) {
  HandleEntry* entry = FileOf(handle);
  if (!entry) return Finish(kInvalidHandle);
  // What the request needs of the handle is taken first: the critical-error handler may
  // open other files.
  drives::OpenedFile& file = *entry->file;
  // The file reference stays good if the handle table grows, because the entry owns the file
  // through a pointer; the entry pointer itself might not. This copy keeps the medium alive for
  // the comparison below.
  const std::shared_ptr<DriveMedium> opened = entry->medium;
  return OnPath(path, true, [&](DriveMedium& medium, int drive, const std::string& rest) -> int {
    if (&medium != opened.get()) return kNotSameDevice;
    Located where;
    if (const int error = Locate(medium, drive, rest, where)) return error;
    if (!where.leafValid) return kPathNotFound;
    if (where.IsRoot()) return kAccessDenied;
    // An existing file is never replaced by naming; the caller gets kFileExists and the handle
    // stays open.
    if (where.exists) return kFileExists;
    return medium.NameUnnamed(file, where.Path());
  });
}

int Close(int handle) {
  HandleEntry* entry = FileOf(handle);
  if (!entry) return Finish(kInvalidHandle);
  // Moving the file out frees the slot before the file is closed, so the handle is gone even if
  // closing reports an error, and a second Close gives kInvalidHandle.
  const std::unique_ptr<drives::OpenedFile> file = std::move(entry->file);
  entry->medium.reset();
  return Finish(file->Close());
}

int Read(int handle, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  HandleEntry* entry = FileOf(handle);
  if (!entry) return Finish(kInvalidHandle);
  if (!entry->canRead) return Finish(kAccessDenied);
  drives::OpenedFile& file = *entry->file;
  return Guarded(entry->drive, [&] {
    std::size_t more = 0;
    // Progress is kept in got, so a repeated request goes on where the last one stopped: with 60
    // of 100 bytes read, it asks for 40 more at offset 60.
    const int error = file.Read(static_cast<char*>(buffer) + got, count - got, more);
    got += more;
    return error;
  });
}

// A full disk shows as kOk with written below count, so callers must compare the two.
int Write(int handle, const void* buffer, std::size_t count, std::size_t& written) {
  written = 0;
  HandleEntry* entry = FileOf(handle);
  if (!entry) return Finish(kInvalidHandle);
  if (!entry->canWrite) return Finish(kAccessDenied);
  drives::OpenedFile& file = *entry->file;
  return Changing(*entry, [&] {
    if (count == 0) return file.Truncate();  // a write of nothing sets the file's length to the position
    std::size_t more = 0;
    const int error = file.Write(static_cast<const char*>(buffer) + written, count - written, more);
    written += more;
    return error;
  });
}

// The target's own CopyFrom is used where it can take the source, and memory otherwise. Only the
// memory route sets sourceEnded; after a finished direct copy it stays false, even if fewer bytes
// than count were copied.
int CopyBetween(int from, int to, std::uint64_t count, std::uint64_t& copied, bool& sourceEnded) {
  copied = 0;
  sourceEnded = false;
  HandleEntry* in = FileOf(from);
  HandleEntry* out = FileOf(to);
  if (!in || !out) return Finish(kInvalidHandle);
  if (!in->canRead || !out->canWrite) return Finish(kAccessDenied);
  drives::OpenedFile& source = *in->file;
  drives::OpenedFile& target = *out->file;
  if (!target.CanCopyFrom(source)) return CopyThroughMemory(from, to, count, copied, sourceEnded);
  bool finished = true;
  const int result = Changing(*out, [&] {
    std::uint64_t more = 0;
    const int error = target.CopyFrom(source, count - copied, more, finished);
    copied += more;
    return error;
  });
  // An unfinished direct copy is no error: if 4 of 10 MiB were done, the other 6 go through
  // memory. They are counted in rest, since CopyThroughMemory counts from zero, and the handles
  // are looked up afresh.
  if (result != kOk || finished) return result;
  std::uint64_t rest = 0;
  const int error = CopyThroughMemory(from, to, count - copied, rest, sourceEnded);
  copied += rest;
  return error;
}

int Seek(int handle, std::int64_t offset, int whence, std::int64_t& position) {
  HandleEntry* entry = FileOf(handle);
  if (!entry) return Finish(kInvalidHandle);
  // The range check must come before the cast, which would turn any number into a Whence.
  if (whence < 0 || whence > 2) return Finish(kInvalidFunction);
  return Finish(entry->file->Seek(offset, static_cast<drives::Whence>(whence), position));
}

int GetFileDateTime(int handle, std::uint16_t& date, std::uint16_t& time) {
  HandleEntry* entry = FileOf(handle);
  if (!entry) return Finish(kInvalidHandle);
  return Finish(entry->file->GetDateTime(date, time));
}

int SetFileDateTime(int handle, std::uint16_t date, std::uint16_t time) {
  HandleEntry* entry = FileOf(handle);
  if (!entry) return Finish(kInvalidHandle);
  // An impossible date or time is refused before the disk is asked to take a write.
  if (!drives::IsDosDateTime(date, time)) return Finish(kInvalidFunction);
  drives::OpenedFile& file = *entry->file;
  return Changing(*entry, [&] { return file.SetDateTime(date, time); });
}

int GetFileAtOpen(int handle, FileAtOpen& file) {
  HandleEntry* entry = FileOf(handle);
  if (!entry) return Finish(kInvalidHandle);
  return Finish(entry->file->AtOpen(file.date, file.time, file.hasPermissions, file.permissions));
}

// False stands both for a bad handle and for a file that has no permissions to give; unlike its
// neighbours, this does not go through Finish.
bool GetFilePermissions(int handle, std::uint32_t& bits) {
  HandleEntry* entry = FileOf(handle);
  return entry && entry->file->Permissions(bits);
}

int KeepPermissions(int handle, std::uint32_t bits) {
  HandleEntry* entry = FileOf(handle);
  if (!entry) return Finish(kInvalidHandle);
  std::uint32_t current = 0;
  // A file without permissions has nothing to keep, which counts as success.
  if (!entry->file->Permissions(current)) return Finish(kOk);
  constexpr std::uint32_t kWriteBits = 0222;
  // Read and execute bits come from the caller, write bits from the file as it is, and bits above
  // 0777 are dropped. With bits 0755 and current 0644 this is 0555 | 0200 = 0755; with bits 0444
  // it is 0644, so nothing needs setting.
  const std::uint32_t kept = (bits & 0777 & ~kWriteBits) | (current & kWriteBits);
  if (kept == current) return Finish(kOk);
  return Finish(entry->file->SetPermissions(kept));
}

}  // namespace platform::kernel
