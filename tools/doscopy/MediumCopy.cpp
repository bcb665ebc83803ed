/*
 * Carries a diskette's contents from drive to drive, either as a list of entries or, when both
 * drives hold an image, as that image whole. ReadMediumTree fills the list, ReadMediumFiles adds
 * the contents, and WriteMedium plays it back; the space needed is worked out from the list alone,
 * so the fit can be checked before any file is read. The list has each directory ahead of what
 * lies in it, and the writer depends on that order, forwards to create entries and backwards to
 * finish the directories. Failures travel as kernel error codes.
 */
#include "MediumCopy.h"

#include <algorithm>
#include <map>

#include "platform/kernel/DirectoryDates.h"
#include "platform/kernel/DosKernel.h"
#include "platform/drives/DriveMap.h"
#include "platform/drives/image/ImageDriveMedium.h"
#include "platform/drives/image/ImageMedium.h"
#include "platform/kernel/Medium.h"
#include "platform/kernel/TemporaryNames.h"
#include "platform/pc/EndHold.h"

namespace tools {

namespace {

namespace kernel = platform::kernel;
namespace drives = platform::drives;

constexpr std::uint8_t kEveryEntry = kernel::kAttrHidden | kernel::kAttrSystem | kernel::kAttrDirectory;
// Masks what the source listing reported, so that the directory bit is not passed on to Create or
// SetAttributes.
constexpr std::uint8_t kKeptBits = kernel::kAttrReadOnly | kernel::kAttrHidden | kernel::kAttrSystem | kernel::kAttrArchive;
constexpr std::size_t kReadStep = 1 << 16;

std::string Root(int drive) { return std::string(1, static_cast<char>('A' + drive)) + ":\\"; }
// Entry paths carry neither drive nor leading backslash: an empty dir with DOS gives DOS, then DOS
// with UTIL gives DOS\UTIL. Root ends in a backslash, so the same path serves for the source and
// the target drive, and a path without a backslash lies in the root directory.
std::string Join(const std::string& dir, const std::string& name) { return dir.empty() ? name : dir + "\\" + name; }

// Whether the directory at dosPath is one of the directories above it (a link back up).
bool LoopsBack(const std::string& dosPath, const std::vector<std::string>& ancestors) {
  for (const std::string& above : ancestors)
    if (kernel::SameFile(dosPath, above)) return true;
  return false;
}

int ReadDirectory(int drive, const std::string& dir, std::vector<std::string>& ancestors, MediumImage& image) {
  // The listing is collected in full before any subdirectory is entered, so a search is over
  // before the next one begins.
  std::vector<MediumEntry> found;
  kernel::FindData data;
  int error = kernel::FindFirst(Root(drive) + Join(dir, "*.*"), kEveryEntry, data);
  for (; error == kernel::kOk; error = kernel::FindNext(data)) {
    if (data.name == "." || data.name == "..") continue;
    MediumEntry entry;
    entry.path = Join(dir, data.name);
    entry.directory = (data.attributes & kernel::kAttrDirectory) != 0;
    entry.attributes = data.attributes;
    entry.date = data.date;
    entry.time = data.time;
    entry.size = entry.directory ? 0 : data.size;
    found.push_back(std::move(entry));
  }
  // A normal end arrives as an error code too: no more files after the last entry, or file not
  // found when nothing matched.
  if (error != kernel::kNoMoreFiles && error != kernel::kFileNotFound) return error;
  for (MediumEntry& entry : found) {
    const bool directory = entry.directory;
    // Copied out first, because the entry is moved into the list on the next line and the
    // recursion still needs its path.
    const std::string path = entry.path;
    image.entries.push_back(std::move(entry));
    // A link back up stays in the list, and so becomes an empty directory on the target, but
    // entering it would never end.
    if (!directory || LoopsBack(Root(drive) + path, ancestors)) continue;
    ancestors.push_back(Root(drive) + path);
    const int inner = ReadDirectory(drive, path, ancestors, image);
    ancestors.pop_back();
    if (inner != kernel::kOk) return inner;
  }
  return kernel::kOk;
}

int ReadContent(const std::string& path, MediumEntry& entry) {
  std::string& content = entry.content;
  int handle = 0;
  if (const int error = kernel::Open(path, kernel::kOpenRead, handle)) return error;
  // Whether permissions could be had is only noted; their absence does not fail the read, and
  // WriteFileAs then leaves them alone.
  entry.hasPermissions = kernel::GetFilePermissions(handle, entry.permissions);
  content.clear();
  std::string buffer(kReadStep, '\0');
  int error = kernel::kOk;
  for (;;) {
    std::size_t got = 0;
    // A read that succeeds with no bytes marks the end of the file, so an empty file ends here on
    // the first pass.
    if ((error = kernel::Read(handle, buffer.data(), buffer.size(), got)) != kernel::kOk || got == 0) break;
    content.append(buffer, 0, got);
  }
  kernel::Close(handle);
  return error;
}

int WriteFileAs(const std::string& path, const MediumEntry& entry) {
  int handle = 0;
  // Read-only waits until the file is written and closed. For a read-only file with the archive
  // bit, this leaves no bits, the comparison below finds read-only missing, and SetAttributes adds
  // it; a file with the archive bit alone needs no such call.
  const std::uint8_t attributes = entry.attributes & kKeptBits & ~kernel::kAttrReadOnly;
  if (const int error = kernel::Create(path, attributes, handle)) return error;
  std::size_t written = 0;
  int error = entry.content.empty() ? kernel::kOk
                                    : kernel::Write(handle, entry.content.data(), entry.content.size(), written);
  if (error == kernel::kOk && written < entry.content.size()) error = kernel::kAccessDenied;  // the disk is full
  // The date follows the data, because writing afterwards would stamp the file anew.
  if (error == kernel::kOk) error = kernel::SetFileDateTime(handle, entry.date, entry.time);
  if (error == kernel::kOk && entry.hasPermissions) error = kernel::KeepPermissions(handle, entry.permissions);
  // The handle is closed whatever went wrong, and an error from closing counts only when nothing
  // failed earlier.
  const int closed = kernel::Close(handle);
  if (error == kernel::kOk) error = closed;
  // Created files always carry the archive bit; a file without it gets its own back.
  if (error == kernel::kOk && (entry.attributes & kKeptBits) != (attributes | kernel::kAttrArchive))
    error = kernel::SetAttributes(path, entry.attributes & kKeptBits);
  return error;
}

// A name beside path that no entry has, of the form the module's temporaries have
// (~DU00001.$$$), which the module removes from a directory it lists; path itself when
// there is none.
std::string TemporaryBeside(const std::string& path) {
  std::string beside;
  // The directory is passed with its backslash: B:\DOS\EDIT.COM gives B:\DOS\.
  return kernel::FreeTemporaryPath(path.substr(0, path.rfind('\\') + 1), beside) == kernel::kOk ? beside : path;
}

// One file written under a temporary name and renamed when complete, so that a stop leaves
// no partial file under its name.
int WriteFile(const std::string& path, const MediumEntry& entry) {
  const std::string beside = TemporaryBeside(path);
  int error = WriteFileAs(beside, entry);
  // When no temporary name was to be had, beside equals path: the file was written in place, and
  // it is neither renamed nor, after a failure, deleted.
  if (error == kernel::kOk && beside != path) error = kernel::Rename(beside, path);
  if (error != kernel::kOk && beside != path) kernel::Delete(beside);
  return error;
}

}  // namespace

bool HoldsImage(int drive) {
  const drives::Drive& d = drives::DriveAt(drive);
  // For an image drive the directory field is the path of the image, which ReadMediumTree opens;
  // when empty, there is no image in the drive.
  return d.kind == drives::DriveKind::kImage && !d.directory.empty();
}

int ReadMediumTree(int drive, MediumImage& image) {
  image = {};
  image.format = kernel::MediumFormat(drive);
  std::vector<std::string> ancestors{Root(drive)};
  kernel::DiskFigures figures;
  // The figures themselves are not used; the call shows whether the drive can be read. It counts
  // drives from 1, so drive 0, which is A, is passed as 1.
  if (!kernel::GetDiskFigures(drive + 1, figures)) return kernel::LastError();
  if (HoldsImage(drive))
    if (const int error = image.image.Open(drives::DriveAt(drive).directory)) return error;
  return ReadDirectory(drive, "", ancestors, image);
}

int ReadMediumFiles(int drive, MediumImage& image) {
  for (MediumEntry& entry : image.entries) {
    if (entry.directory) continue;
    if (const int error = ReadContent(Root(drive) + entry.path, entry)) return error;
  }
  return kernel::kOk;
}

int HoldMediumImage(MediumImage& image) { return image.image.Opened() ? image.image.Hold() : kernel::kOk; }

std::uint64_t BytesOnDisk(const MediumImage& image, const drives::DiskFormat& format) {
  std::map<std::string, std::uint64_t> entriesOf;  // directory -> entries it holds
  std::uint64_t clusters = 0;
  for (const MediumEntry& entry : image.entries) {
    // The entries DOS, DOS\A.TXT and DOS\UTIL give the root a count of 1, DOS a count of 2 and
    // DOS\UTIL a count of 0.
    const std::size_t cut = entry.path.rfind('\\');
    ++entriesOf[cut == std::string::npos ? std::string() : entry.path.substr(0, cut)];
    // Gives an empty directory a count of 0, so that it is still charged for, and leaves a count
    // already there as it is.
    if (entry.directory) entriesOf.try_emplace(entry.path, 0);
    if (!entry.directory) clusters += drives::FileClusters(entry.size, format);
  }
  // The root is left out of the clusters: its entries have a limit of their own, which FitsOn
  // tests.
  for (const auto& [dir, entries] : entriesOf)
    if (!dir.empty()) clusters += drives::DirectoryClusters(entries, format);
  return clusters * format.ClusterBytes();
}

std::uint64_t RootEntries(const MediumImage& image) {
  return static_cast<std::uint64_t>(std::count_if(image.entries.begin(), image.entries.end(),
                                                  [](const MediumEntry& e) { return e.path.find('\\') == std::string::npos; }));
}

// Many tiny files can use up the root entries while data space is left, so both limits have to
// hold.
bool FitsOn(const MediumImage& image, const drives::DiskFormat& format) {
  return RootEntries(image) <= format.rootEntries && BytesOnDisk(image, format) <= format.DataBytes();
}

int WriteMedium(int drive, const MediumImage& image, const drives::DiskFormat& format,
                platform::drives::TrashReport& trash, std::string& failedPath) {
  // This must stay the same test as sectorCopy in CopyOnce, which does not read the files in that
  // case; going on to the loop below would then write them empty.
  if (image.image.Opened() && HoldsImage(drive)) {
    auto* medium = dynamic_cast<drives::ImageDriveMedium*>(drives::DriveAt(drive).medium.get());
    if (!medium) return kernel::kGeneralFailure;
    const int error = medium->WriteWholeImage(image.image, trash);
    // Reset whether or not the write succeeded, since the directory set before may not exist in
    // the new image.
    drives::SetCurrentDirectoryOf(drive, "");
    return error;
  }
  if (const int error = kernel::FormatMedium(drive, format, trash)) return error;
  // A request to end waits for the file in hand: every file on the target is whole.
  platform::pc::EndHold hold;
  for (const MediumEntry& entry : image.entries) {
    // Requests are looked at between entries only; stopping here leaves the entries already
    // written on the target.
    if (platform::pc::EndRequested()) return kernel::kGeneralFailure;
    failedPath = Root(drive) + entry.path;
    // A parent comes earlier in the list than its contents, so it already exists when they are
    // created.
    const int error = entry.directory ? kernel::MakeDirectory(failedPath) : WriteFile(failedPath, entry);
    if (error != kernel::kOk) return error;
  }
  // Directories last, deepest first: writing into a directory changes its date.
  for (auto it = image.entries.rbegin(); it != image.entries.rend(); ++it) {
    if (!it->directory) continue;
    failedPath = Root(drive) + it->path;
    // The archive bit alone is no reason for a call, so a directory with nothing else set goes
    // straight to its date.
    if (const std::uint8_t extra = it->attributes & kKeptBits & ~kernel::kAttrArchive) {
      if (const int error = kernel::SetAttributes(failedPath, extra)) return error;
    }
    if (const int error = kernel::SetDirectoryDateTime(failedPath, it->date, it->time)) return error;
  }
  // Emptied so that the caller finds a path here only after a failure.
  failedPath.clear();
  return kernel::kOk;
}

}  // namespace tools
