#include "platform/interp/ProgramSearch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string_view>

#include "platform/interp/CommandLineWords.h"
#include "platform/kernel/DosKernel.h"

namespace platform {

namespace {

constexpr std::string_view kBatchExtension = ".BAT";
// The order DOS tries the extensions in.
constexpr std::array<std::string_view, 3> kRunnableExtensions{".COM", ".EXE", ".BAT"};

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

std::optional<FoundCommand> FromFile(const std::string& dosPath) {
  int fd = -1;
  if (kernel::OpenHostFile(dosPath, fd) != kernel::kOk) return std::nullopt;
  FoundCommand found;
  found.file = drives::HostFd(fd);
  if (Extension(dosPath) == kBatchExtension) {
    found.kind = FoundCommand::Kind::kBatchFile;
    return found;
  }
  if (!IsExecutable(found.file)) return std::nullopt;
  std::string hostPath;
  if (kernel::ToHostPath(dosPath, hostPath) != kernel::kOk) return std::nullopt;
  found.program = ProgramEntry{hostPath, {hostPath}, ProgramKind::kHost};
  return found;
}

}  // namespace

std::optional<FoundCommand> FindCommand(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (!NamesAPath(name)) {
    if (auto entry = LookUpProgram(name)) {
      FoundCommand found;
      found.program = std::move(*entry);
      return found;
    }
  }
  const std::string extension = Extension(name);
  if (!extension.empty()) {
    if (!IsRunnableExtension(extension)) return std::nullopt;
    return FromFile(name);
  }
  for (std::string_view runnable : kRunnableExtensions) {
    if (auto found = FromFile(name + std::string(runnable))) return found;
  }
  return std::nullopt;
}

}  // namespace platform
