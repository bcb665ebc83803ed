#include "platform/interp/ProgramSearch.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "platform/interp/CommandLineWords.h"
#include "platform/kernel/DosKernel.h"

namespace platform {

namespace {

constexpr std::string_view kBatchExtension = ".BAT";
// The order DOS tries the extensions in.
constexpr std::array<std::string_view, 3> kRunnableExtensions{".COM", ".EXE", ".BAT"};
constexpr std::size_t kReadStep = 65536;

bool NamesAPath(std::string_view name) {
  return name.find(':') != std::string_view::npos || name.find('\\') != std::string_view::npos;
}

// The extension of the last part of a DOS path, with its dot, in capitals ("" when none).
std::string Extension(std::string_view name) {
  const std::size_t part = name.find_last_of(":\\");
  const std::string_view last = part == std::string_view::npos ? name : name.substr(part + 1);
  const std::size_t dot = last.rfind('.');
  return dot == std::string_view::npos ? std::string() : UpperCase(last.substr(dot));
}

bool IsRunnableExtension(std::string_view extension) {
  for (std::string_view runnable : kRunnableExtensions) {
    if (extension == runnable) return true;
  }
  return false;
}

// Whether the open file may be run: any of its execute bits, and this user allowed to.
bool IsExecutable(const drives::HostFd& file) {
  struct stat info {};
  if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0) return false;
  return access(("/proc/self/fd/" + std::to_string(file.get())).c_str(), X_OK) == 0;
}

// A batch file on a drive without host files: its lines read through the kernel into an
// anonymous file, which the interpreter then reads as it reads any batch file.
std::optional<FoundCommand> BatchFileThroughKernel(const std::string& dosPath) {
  int handle = -1;
  if (kernel::Open(dosPath, kernel::kOpenRead, handle) != kernel::kOk) return std::nullopt;
  drives::HostFd copy(memfd_create("batch", MFD_CLOEXEC));
  bool ok = copy.open();
  std::string buffer(kReadStep, '\0');
  while (ok) {
    std::size_t got = 0;
    ok = kernel::Read(handle, buffer.data(), buffer.size(), got) == kernel::kOk;
    if (!ok || got == 0) break;
    ok = ::write(copy.get(), buffer.data(), got) == static_cast<ssize_t>(got);
  }
  kernel::Close(handle);
  if (!ok || lseek(copy.get(), 0, SEEK_SET) != 0) return std::nullopt;
  FoundCommand found;
  found.kind = FoundCommand::Kind::kBatchFile;
  found.file = std::move(copy);
  return found;
}

// A program on a drive without host files: found by its full DOS path, to be staged.
std::optional<FoundCommand> ProgramThroughKernel(const std::string& dosPath) {
  FoundCommand found;
  bool exists = false, directory = false;
  if (kernel::QualifyPath(dosPath, found.staged, exists, directory) != kernel::kOk || !exists || directory) {
    return std::nullopt;
  }
  found.drive = (found.staged[0] & ~0x20) - 'A';
  return found;
}

std::optional<FoundCommand> FromFile(const std::string& dosPath) {
  int fd = -1;
  const int error = kernel::OpenHostFile(dosPath, fd);
  const bool batch = Extension(dosPath) == kBatchExtension;
  if (error == kernel::kInvalidFunction) return batch ? BatchFileThroughKernel(dosPath) : ProgramThroughKernel(dosPath);
  if (error != kernel::kOk) return std::nullopt;
  FoundCommand found;
  found.file = drives::HostFd(fd);
  if (batch) {
    found.kind = FoundCommand::Kind::kBatchFile;
    return found;
  }
  if (!IsExecutable(found.file)) return std::nullopt;
  std::string hostPath;
  if (kernel::ToHostPath(dosPath, hostPath) != kernel::kOk) return std::nullopt;
  found.program = ProgramEntry{hostPath, {hostPath}, ProgramKind::kHost};
  return found;
}

// The name in one directory ("" the current one): as given, or with each extension in turn.
std::optional<FoundCommand> FromDirectory(const std::string& directory, const std::string& name) {
  std::string path = name;
  if (!directory.empty()) path = directory + (directory.back() == '\\' || directory.back() == ':' ? "" : "\\") + name;
  const std::string extension = Extension(name);
  if (!extension.empty()) {
    if (!IsRunnableExtension(extension)) return std::nullopt;
    return FromFile(path);
  }
  for (std::string_view runnable : kRunnableExtensions) {
    if (auto found = FromFile(path + std::string(runnable))) return found;
  }
  return std::nullopt;
}

}  // namespace

std::optional<FoundCommand> FindCommand(const std::string& name, const std::vector<std::string>& pathDirectories) {
  if (name.empty()) return std::nullopt;
  if (auto found = FromDirectory({}, name)) return found;
  if (NamesAPath(name)) return std::nullopt;
  for (const std::string& directory : pathDirectories) {
    if (auto found = FromDirectory(directory, name)) return found;
  }
  if (auto entry = LookUpProgram(name)) {
    FoundCommand found;
    found.program = std::move(*entry);
    return found;
  }
  return std::nullopt;
}

}  // namespace platform
