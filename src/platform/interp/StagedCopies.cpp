/*
 * Carries files between the DOS kernel and a private host folder around the run of a program.
 * Staging reads a file through the kernel, writes a host copy and records its size and hash;
 * write-back reads the copies again and sends on those that are new or differ. The staging calls
 * come before the program starts and WriteBack after it has ended. Both halves share the file and
 * directory lists, in which a file points to its directory by index, so entries must keep their
 * positions.
 */
#include "platform/interp/StagedCopies.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <map>

#include "platform/drives/DosTime.h"
#include "platform/drives/HostFd.h"
#include "platform/interp/CommandLineWords.h"
#include "platform/interp/KernelWriteBack.h"
#include "platform/interp/ReadOnlyCopies.h"
#include "platform/kernel/DosKernel.h"
#include "platform/pc/EndHold.h"

namespace platform {

namespace {

constexpr std::size_t kReadStep = 65536;
constexpr mode_t kWritable = 0600, kReadOnly = 0400, kFolder = 0700, kReadOnlyFolder = 0500;
// A DOS search leaves out hidden and system files unless asked for them. The directory attribute
// is not asked for, which keeps staging to one level.
constexpr std::uint8_t kAllFiles = kernel::kAttrHidden | kernel::kAttrSystem;

std::string DriveText(int drive) { return std::string(1, static_cast<char>('A' + drive)) + ":"; }

// Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so a bare name comes back
// whole.
std::string LastPart(const std::string& dosPath) { return dosPath.substr(dosPath.find_last_of('\\') + 1); }

std::string Joined(const std::string& dosDirectory, const std::string& name) {
  return dosDirectory.back() == '\\' ? dosDirectory + name : dosDirectory + "\\" + name;
}

// The root keeps its backslash and other directories have none: "A:\FOO.TXT" has its last
// backslash at 2 and gives "A:\", while "A:\DIR\FOO.TXT" has it at 6 and gives "A:\DIR". Directory
// paths are compared as text, so this form matters.
std::string ParentOf(const std::string& dosPath) {
  const std::size_t slash = dosPath.find_last_of('\\');
  return slash <= 2 ? dosPath.substr(0, 3) : dosPath.substr(0, slash);
}

std::uint64_t Hash(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

// A staged copy as the program left it: false when there is no regular file there.
bool ReadCopy(const std::string& path, std::string& bytes, std::time_t& written) {
  // The program may have left anything under this name: O_NOFOLLOW refuses a link, and O_NONBLOCK
  // keeps a FIFO from blocking the open. The type is then checked on the open descriptor, so it is
  // that of the very file being read.
  const drives::HostFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (fd.get() < 0 || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  written = info.st_mtime;
  char buffer[kReadStep];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

// A file's content read through the kernel, with its date and time.
int ReadThroughKernel(const std::string& dosPath, std::string& bytes, std::uint16_t& date, std::uint16_t& time) {
  int handle = -1;
  if (const int error = kernel::Open(dosPath, kernel::kOpenRead, handle)) return error;
  int error = kernel::GetFileDateTime(handle, date, time);
  std::string buffer(kReadStep, '\0');
  while (error == kernel::kOk) {
    std::size_t got = 0;
    error = kernel::Read(handle, buffer.data(), buffer.size(), got);
    // Nothing read means either the end of the file or a failure; error, returned after the handle
    // is closed, tells them apart.
    if (got == 0) break;
    bytes.append(buffer, 0, got);
  }
  kernel::Close(handle);
  return error;
}

bool WriteCopy(const std::string& path, const std::string& bytes, std::uint16_t date, std::uint16_t time, mode_t mode) {
  // O_EXCL makes an existing file of that name a failure instead of overwriting it.
  const drives::HostFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kWritable));
  if (fd.get() < 0) return false;
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  // The times are set after the last write, which would otherwise move them to now. A date that
  // does not convert leaves the copy with the current time and is no failure.
  std::time_t when = 0;
  if (drives::FromDosDateTime(date, time, when)) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    futimens(fd.get(), times);
  }
  return fchmod(fd.get(), mode) == 0;
}

// The regular files of a staged folder, by name (links and folders the program made are
// not files of the diskette).
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    struct stat info {};
    if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      names.emplace_back(entry->d_name);
    }
  }
  closedir(dir);
  // readdir promises no order; the sort gives the case twins their byte order and makes the
  // messages come out the same each time.
  std::sort(names.begin(), names.end());
  return names;
}

std::string NotKept(const std::string& name, const std::string& why) { return name + ": changes not kept (" + why + ")"; }

std::string Reason(WriteBackResult result, int drive) {
  switch (result) {
    case WriteBackResult::kNoRoom: return "not enough room on drive " + DriveText(drive);
    case WriteBackResult::kWriteProtected: return "drive " + DriveText(drive) + " is write-protected";
    case WriteBackResult::kReadOnlyFile: return "read-only file";
    default: return "error writing drive " + DriveText(drive);
  }
}

// A staged folder's files by the DOS name they upper-case to, each group in byte order with
// the host name that is exactly the DOS name first when it is there: the first goes back,
// its case twins only where they hold the same content.
using CaseTwins = std::map<std::string, std::vector<std::string>>;

CaseTwins CaseTwinsIn(const std::string& folder) {
  CaseTwins groups;
  for (const std::string& hostName : FilesIn(folder)) {
    std::vector<std::string>& group = groups[UpperCase(hostName)];
    // With Letter.txt and LETTER.TXT in the folder, both land in the group LETTER.TXT and the
    // exact match stands at the front, where the write-back takes it.
    group.insert(hostName == UpperCase(hostName) ? group.begin() : group.end(), hostName);
  }
  return groups;
}

// A file that cannot be read counts as different, so a twin is reported rather than passed over in
// silence.
bool SameContent(const std::string& path, const std::string& otherPath) {
  std::string bytes, otherBytes;
  std::time_t written = 0;
  return ReadCopy(path, bytes, written) && ReadCopy(otherPath, otherBytes, written) && bytes == otherBytes;
}

std::string NotCopied(const std::string& hostName, int drive) {
  return hostName + ": not a DOS name, not copied to drive " + DriveText(drive);
}

// The case twins of the host name that went back: said so where their content differs.
void SayTwinsNotCopied(const std::string& folder, const std::vector<std::string>& group, int drive,
                       std::vector<std::string>& lines) {
  // Starts at 1 because the front of the group is the one that went back.
  for (std::size_t at = 1; at < group.size(); ++at) {
    if (!SameContent(folder + "/" + group.front(), folder + "/" + group[at])) {
      lines.push_back(NotCopied(group[at], drive));
    }
  }
}

}  // namespace

std::string StagedCopies::NewPlace() {
  const std::string& folder = folder_.Path();
  if (folder.empty()) return {};
  const std::string place = folder + "/" + std::to_string(++places_);
  return ::mkdir(place.c_str(), kFolder) == 0 ? place : std::string();
}

// Reads an existing file into its copy (read-only on a write-protected drive or for a
// read-only file) and notes how it was.
int StagedCopies::CopyIn(File& file, bool readOnly) {
  std::string bytes;
  std::uint16_t date = 0, time = 0;
  if (const int error = ReadThroughKernel(file.dosPath, bytes, date, time)) return error;
  std::uint8_t attributes = 0;
  kernel::GetAttributes(file.dosPath, attributes);
  readOnly = readOnly || (attributes & kernel::kAttrReadOnly) != 0;
  if (!WriteCopy(file.host, bytes, date, time, readOnly ? kReadOnly : kWritable)) return kernel::kAccessDenied;
  // Set only once the copy is complete. WriteBackFile compares against these values, and existed
  // keeps an empty file that was there apart from one the program made.
  file.existed = true;
  file.size = bytes.size();
  file.hash = Hash(bytes);
  return kernel::kOk;
}

// Compares the text exactly, so the caller passes the full DOS path in the same spelling. The
// pointer holds only until directories_ next grows.
const StagedCopies::Directory* StagedCopies::StagedDirectoryOf(const std::string& dosPath) const {
  for (const Directory& staged : directories_) {
    if (staged.dosPath == dosPath) return &staged;
  }
  return nullptr;
}

bool StagedCopies::StageDirectory(const std::string& dosPath, int drive, std::string& hostFolder, int& error) {
  if (const Directory* staged = StagedDirectoryOf(dosPath)) {
    hostFolder = staged->host;
    return true;
  }
  const std::string place = NewPlace();
  // A root such as "A:\" has no last part, so its folder is named by the drive letter alone.
  const std::string name = dosPath.size() <= 3 ? std::string(1, dosPath[0]) : LastPart(dosPath);
  error = kernel::kAccessDenied;
  if (place.empty() || ::mkdir((place + "/" + name).c_str(), kFolder) != 0) return false;
  const Directory directory{dosPath, place + "/" + name, drive};
  const bool writeProtected = DriveWriteProtected(drive);
  kernel::FindData found;
  for (int more = kernel::FindFirst(Joined(dosPath, "*.*"), kAllFiles, found); more == kernel::kOk;
       more = kernel::FindNext(found)) {
    // The directory is added only after this loop, so the current size of directories_ is the
    // index it will get; nothing may be added to that list in between.
    File file{Joined(dosPath, found.name), directory.host + "/" + found.name, drive, false, 0, 0,
              static_cast<int>(directories_.size())};
    if ((error = CopyIn(file, writeProtected)) != kernel::kOk) return false;
    files_.push_back(std::move(file));
  }
  // Done after the files are in, since a folder with mode 0500 would refuse to take them.
  if (writeProtected) ::chmod(directory.host.c_str(), kReadOnlyFolder);
  directories_.push_back(directory);
  hostFolder = directory.host;
  error = kernel::kOk;
  return true;
}

std::string StagedCopies::StageFile(const std::string& dosPath, int drive, int& error) {
  // A file that is already staged, alone or within a directory, shares its one copy; a second copy
  // would compete with the first at write-back.
  for (const File& staged : files_) {
    if (staged.dosPath == dosPath) return staged.host;
  }
  const std::string place = NewPlace();
  error = kernel::kAccessDenied;
  if (place.empty()) return {};
  File file{dosPath, place + "/" + LastPart(dosPath), drive, false, 0, 0, -1};
  if ((error = CopyIn(file, DriveWriteProtected(drive))) != kernel::kOk) return {};
  files_.push_back(file);
  return file.host;
}

bool StagedCopies::Stage(std::vector<HostArgument>& arguments, int& error, int& drive) {
  for (HostArgument& argument : arguments) {
    if (!argument.staged) continue;
    // Set before each attempt, so that on false it names the drive of the argument that failed.
    drive = argument.drive;
    if (argument.directory) {
      if (!StageDirectory(argument.dosPath, argument.drive, argument.text, error)) return false;
    } else if (argument.existing) {
      argument.text = StageFile(argument.dosPath, argument.drive, error);
      if (argument.text.empty()) return false;
    } else {
      // A new file: the place the program may make it, unless it cannot go back at all. In
      // a staged directory it is that directory's new file.
      error = kernel::kWriteProtected;
      if (DriveWriteProtected(argument.drive)) return false;
      if (const Directory* around = StagedDirectoryOf(ParentOf(argument.dosPath))) {
        argument.text = around->host + "/" + LastPart(argument.dosPath);
        // Not noted in files_: WriteBackDirectory finds the file by listing the folder, if the
        // program did make it.
        continue;
      }
      const std::string place = NewPlace();
      error = kernel::kAccessDenied;
      if (place.empty()) return false;
      argument.text = place + "/" + LastPart(argument.dosPath);
      // With existed false, a file the program never makes passes without a message, and one it
      // does make is written back even when empty.
      files_.push_back(File{argument.dosPath, argument.text, argument.drive, false, 0, 0, -1});
    }
  }
  return true;
}

void StagedCopies::WriteBackFile(const File& file, std::vector<std::string>& lines) {
  std::string bytes;
  std::time_t written = 0;
  const std::string name = LastPart(file.dosPath);
  if (!ReadCopy(file.host, bytes, written)) {
    if (file.existed) lines.push_back(name + ": deleted by the program, kept on drive " + DriveText(file.drive));
    return;
  }
  // Content alone decides: a copy saved again with the same bytes is not written, even though its
  // time is newer. The size is compared first, which spares hashing when it differs.
  if (file.existed && bytes.size() == file.size && Hash(bytes) == file.hash) return;
  if (DriveWriteProtected(file.drive)) {
    lines.push_back(NotKept(name, Reason(WriteBackResult::kWriteProtected, file.drive)));
    return;
  }
  std::uint16_t date = 0, time = 0;
  drives::ToDosDateTime(written, date, time);
  const WriteBackResult result = WriteFileBack(file.dosPath, bytes, date, time);
  if (result != WriteBackResult::kWritten) lines.push_back(NotKept(name, Reason(result, file.drive)));
}

// The staged files of a directory written back, then the files the program made there. A
// staged file the program deleted and saved again under its name in other case (as editors
// do) gets that content back.
void StagedCopies::WriteBackDirectory(int index, std::vector<std::string>& lines) {
  const Directory& directory = directories_[static_cast<std::size_t>(index)];
  CaseTwins groups = CaseTwinsIn(directory.host);
  for (const File& file : files_) {
    if (file.directory != index) continue;
    // If the program deletes LETTER.TXT and saves letter.txt, the key LETTER.TXT still finds it,
    // and its content goes back to the original DOS path.
    const auto group = groups.find(UpperCase(LastPart(file.dosPath)));
    if (group == groups.end()) {
      // No name in the folder matches, so WriteBackFile finds no copy and reports the deletion.
      WriteBackFile(file, lines);
      continue;
    }
    // The duplicate keeps the recorded size and hash while pointing to the host name found, so
    // unchanged content under another case is still recognised as unchanged.
    File copy = file;
    copy.host = directory.host + "/" + group->second.front();
    WriteBackFile(copy, lines);
    SayTwinsNotCopied(directory.host, group->second, directory.drive, lines);
    // What is left in groups after this loop is what the program made itself.
    groups.erase(group);
  }
  for (const auto& [name, group] : groups) {
    std::string dosPath;
    bool exists = false, isDirectory = false;
    // A name that the kernel turns into a different one is refused, because writing it would put
    // the content under a name the program did not choose, perhaps over another file.
    if (kernel::QualifyPath(Joined(directory.dosPath, name), dosPath, exists, isDirectory) != kernel::kOk ||
        isDirectory || LastPart(dosPath) != name) {
      for (const std::string& hostName : group) lines.push_back(NotCopied(hostName, directory.drive));
      continue;
    }
    WriteBackFile(File{dosPath, directory.host + "/" + group.front(), directory.drive, false, 0, 0, index}, lines);
    SayTwinsNotCopied(directory.host, group, directory.drive, lines);
  }
}

std::vector<std::string> StagedCopies::WriteBack() {
  const pc::EndHold hold;
  std::vector<std::string> lines;
  for (const File& file : files_) {
    // Files that belong to a staged directory wait for the second loop, which needs the whole
    // folder listing to pair them with their case twins.
    if (file.directory < 0) WriteBackFile(file, lines);
  }
  for (std::size_t index = 0; index < directories_.size(); ++index) WriteBackDirectory(static_cast<int>(index), lines);
  return lines;
}

}  // namespace platform
