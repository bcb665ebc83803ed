#include "platform/drives/Trash.h"

#include "platform/drives/HostFd.h"
#include "platform/drives/HostRename.h"
#include "platform/drives/UserFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform::drives {

namespace {

constexpr mode_t kPrivateDir = 0700;
constexpr int kMaxNameTries = 10000;

// RFC 2396 keeps letters, digits and these marks as they are; "/" stays a separator.
bool KeptAsIs(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::strchr("-_.!~*'()/", c) != nullptr;
}

// Makes every missing directory of an absolute path (the new ones private).
int MakeDirectories(const std::string& path) {
  std::size_t at = 1;
  for (;;) {
    const std::size_t slash = path.find('/', at);
    const std::string part = path.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), kPrivateDir) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
    at = slash + 1;
  }
}

// A trash directory that is a real directory of ours (never a link), with files/ and info/.
struct TrashDirs {
  std::string path;
  drives::HostFd files, info;
};

int OpenTrash(const std::string& path, TrashDirs& dirs) {
  if (const int error = MakeDirectories(path)) return error;
  drives::HostFd top(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (top.get() < 0) return errno;
  struct stat info;
  if (fstat(top.get(), &info) != 0) return errno;
  if (info.st_uid != geteuid()) return EPERM;
  for (const char* sub : {"files", "info"})
    if (mkdirat(top.get(), sub, kPrivateDir) != 0 && errno != EEXIST) return errno;
  dirs.path = path;
  dirs.files = drives::HostFd(openat(top.get(), "files", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  dirs.info = drives::HostFd(openat(top.get(), "info", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dirs.files.get() < 0 || dirs.info.get() < 0) return errno;
  return 0;
}

dev_t DeviceOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_dev : 0;
}

// The top directory of the file system that holds path (its mount point).
std::string TopDirectory(const std::string& path) {
  std::string top = path;
  const dev_t device = DeviceOf(path);
  while (top != "/") {
    const std::size_t slash = top.rfind('/');
    const std::string parent = slash == 0 ? "/" : top.substr(0, slash);
    if (DeviceOf(parent) != device) break;
    top = parent;
  }
  return top;
}

std::string Uid() { return std::to_string(static_cast<unsigned long>(geteuid())); }

// $topdir/.Trash/$uid when .Trash is a sticky real directory, else $topdir/.Trash-$uid.
std::string TopDirTrash(const std::string& top) {
  const std::string base = top == "/" ? std::string() : top;
  struct stat shared;
  if (lstat((base + "/.Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX))
    return base + "/.Trash/" + Uid();
  return base + "/.Trash-" + Uid();
}

// The device of a path, or of its nearest existing ancestor.
dev_t DeviceOfNearest(std::string path) {
  struct stat info;
  while (stat(path.c_str(), &info) != 0) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || path == "/") return 0;
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
  return info.st_dev;
}

// The home trash for what lies on its file system (a home trash that cannot be used is an
// error then, never a reason to go elsewhere); the top directory's trash for the rest.
int TrashFor(const std::string& dirPath, TrashDirs& dirs) {
  const std::string home = HomeTrashDir();
  if (!home.empty() && DeviceOfNearest(home) == DeviceOf(dirPath)) return OpenTrash(home, dirs);
  return OpenTrash(TopDirTrash(TopDirectory(dirPath)), dirs);
}

constexpr std::string_view kInfoSuffix = ".trashinfo";
// The longest name the trash gives an entry: its record's name (with ".trashinfo" and a
// number ".NNNNN" for a name already taken) must still fit in a host name.
constexpr std::size_t kLongestTrashName = NAME_MAX - kInfoSuffix.size() - 6;
constexpr std::size_t kLongestKeptExtension = 16;

// 64-bit FNV-1a of a name, to tell shortened names apart.
std::uint64_t NameHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// The name an entry gets in the trash: its own, or for a name too long for its record a
// shortened one, its beginning (cut between characters), "~", a hash of the whole name
// and its extension. The record keeps the full original path either way.
std::string TrashName(const std::string& name) {
  if (name.size() <= kLongestTrashName) return name;
  const std::size_t dot = name.rfind('.');
  const std::string extension =
      dot != std::string::npos && dot > 0 && name.size() - dot <= kLongestKeptExtension ? name.substr(dot) : "";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string mark = "~";
  for (std::uint64_t hash = NameHash(name), i = 0; i < 16; ++i, hash >>= 4) mark += kHex[hash & 0xF];
  std::size_t keep = kLongestTrashName - mark.size() - extension.size();
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;  // not inside a UTF-8 character
  return name.substr(0, keep) + mark + extension;
}

// "NAME", then "STEM.2.EXT", "STEM.3.EXT" ...
std::string Candidate(const std::string& name, int attempt) {
  if (attempt == 1) return name;
  const std::size_t dot = name.rfind('.');
  const std::string number = "." + std::to_string(attempt);
  if (dot == std::string::npos || dot == 0) return name + number;
  return name.substr(0, dot) + number + name.substr(dot);
}

// Claims a name in info/ by creating its record there first (so that two runs never claim
// one name), then moves the entry into files/ under the same name.
int TrashOne(int dirFd, const std::string& name, const std::string& original, TrashDirs& dirs, std::string& given,
             bool keepingIt = false) {
  const std::string record = TrashInfoText(original, std::time(nullptr));
  const std::string trashName = TrashName(name);
  for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
    const std::string candidate = Candidate(trashName, attempt);
    const std::string infoName = candidate + std::string(kInfoSuffix);
    const int fd = openat(dirs.info.get(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    const bool written = write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    const bool closed = close(fd) == 0;
    int error = written && closed ? 0 : EIO;
    // Into files/ only under a name no file there has (one without its record too).
    if (error == 0 && keepingIt) {
      error = linkat(dirFd, name.c_str(), dirs.files.get(), candidate.c_str(), 0) == 0 ? 0 : errno;
    } else if (error == 0) {
      error = RenameNoReplace(dirFd, name.c_str(), dirs.files.get(), candidate.c_str());
    }
    if (error == 0) {
      given = candidate;
      return 0;
    }
    unlinkat(dirs.info.get(), infoName.c_str(), 0);
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

std::vector<std::string> EntryNames(int dirFd, int& error) {
  std::vector<std::string> names;
  error = 0;
  const int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!dir) {
    error = errno;
    if (fd >= 0) close(fd);
    return names;
  }
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// The mount an entry lies on (a rename never crosses one), where the host tells it: true
// with its id, else false.
bool MountOf(int dirFd, const char* name, std::uint64_t& id) {
  struct statx info {};
  if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_EMPTY_PATH, STATX_MNT_ID, &info) != 0) return false;
  id = info.stx_mnt_id;
  return (info.stx_mask & STATX_MNT_ID) != 0;
}

// Whether every entry can be renamed into the trash before any is: each on the trash's
// mount (a mount point inside cannot go), the directory writable, a sticky directory's
// entries ours, a directory moving writable itself (its ".." changes), and room on the
// trash's file system for a record each. 0, or the errno the move would meet and the
// entry that would meet it.
int CheckAllCanGo(int dirFd, const std::vector<std::string>& names, const TrashDirs& dirs, std::string& failed) {
  struct stat directory;
  if (fstat(dirFd, &directory) != 0) return errno;
  std::uint64_t trashMount = 0, entryMount = 0;
  const bool mounts = MountOf(dirs.files.get(), "", trashMount);
  if (faccessat(dirFd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    failed = names.empty() ? std::string() : names.front();
    return errno;
  }
  const uid_t us = geteuid();
  for (const std::string& name : names) {
    struct stat entry;
    failed = name;
    if (fstatat(dirFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (mounts ? MountOf(dirFd, name.c_str(), entryMount) && entryMount != trashMount
               : S_ISDIR(entry.st_mode) && entry.st_dev != directory.st_dev)
      return EXDEV;
    if ((directory.st_mode & S_ISVTX) && us != 0 && entry.st_uid != us && directory.st_uid != us) return EPERM;
    if (S_ISDIR(entry.st_mode) && faccessat(dirFd, name.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  }
  failed.clear();
  struct statvfs room;
  if (fstatvfs(dirs.info.get(), &room) == 0) {
    const std::uint64_t needed = names.size() + 1;  // one block and one inode a record
    const bool blocks = room.f_bavail >= needed;
    const bool inodes = room.f_files == 0 || room.f_favail >= needed;  // 0: the host keeps no count
    if (!blocks || !inodes) return ENOSPC;
  }
  return 0;
}

std::string Canonical(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string text(real);
  std::free(real);
  return text;
}

}  // namespace

std::string HomeTrashDir() {
  const std::string data = UserFolderPath(UserFolder::kData);
  return data.empty() ? data : data + "/Trash";
}

std::string EncodeTrashPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (KeptAsIs(c)) {
      encoded += ch;
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0x0F];
    }
  }
  return encoded;
}

std::string FormatDeletionDate(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

std::string TrashInfoText(const std::string& originalPath, std::time_t when) {
  return "[Trash Info]\nPath=" + EncodeTrashPath(originalPath) + "\nDeletionDate=" + FormatDeletionDate(when) + "\n";
}

TrashReport TrashFile(const std::string& path, bool keepingIt) {
  TrashReport report;
  const std::string canonical = Canonical(path);
  const std::size_t slash = canonical.rfind('/');
  if (slash == std::string::npos || slash + 1 == canonical.size()) {
    report.error = EINVAL;
    return report;
  }
  const std::string dirPath = slash == 0 ? "/" : canonical.substr(0, slash), name = canonical.substr(slash + 1);
  const int dirFd = open(dirPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    report.error = errno;
    return report;
  }
  TrashDirs dirs;
  std::string given;
  if ((report.error = TrashFor(dirPath, dirs)) == 0) {
    report.trashDir = dirs.path;
    report.error = TrashOne(dirFd, name, canonical, dirs, given, keepingIt);
  }
  close(dirFd);
  if (report.error) {
    report.failedName = name;
  } else {
    report.entries.push_back({canonical, dirs.path + "/files/" + given});
  }
  return report;
}

TrashReport TrashDirectoryContents(int dirFd, const std::string& dirPath, const std::vector<std::string>& keep) {
  TrashReport report;
  const std::string canonical = Canonical(dirPath);
  std::vector<std::string> names = EntryNames(dirFd, report.error);
  if (report.error) return report;
  names.erase(std::remove_if(names.begin(), names.end(),
                             [&](const std::string& n) { return std::find(keep.begin(), keep.end(), n) != keep.end(); }),
              names.end());
  if (names.empty()) return report;
  TrashDirs dirs;
  if ((report.error = TrashFor(canonical, dirs)) != 0) return report;
  report.trashDir = dirs.path;
  // A trash inside the directory itself (the home trash of a home mapped as a drive, or the
  // trash of a file system whose top directory it is) stays there, with what leads to it.
  const std::string trash = Canonical(dirs.path);
  if (trash.size() > canonical.size() && trash.compare(0, canonical.size() + 1, canonical + "/") == 0) {
    const std::size_t start = canonical.size() + 1;
    const std::string inside = trash.substr(start, trash.find('/', start) - start);
    names.erase(std::remove(names.begin(), names.end(), inside), names.end());
  }
  if ((report.error = CheckAllCanGo(dirFd, names, dirs, report.failedName)) != 0) return report;
  for (const std::string& name : names) {
    const std::string original = canonical == "/" ? "/" + name : canonical + "/" + name;
    std::string given;
    if ((report.error = TrashOne(dirFd, name, original, dirs, given)) != 0) {
      report.failedName = name;
      return report;
    }
    report.entries.push_back({original, dirs.path + "/files/" + given});
  }
  return report;
}

}  // namespace platform::drives
