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

// The host path of an existing file (not a directory) through the 8.3 view.
std::optional<std::string> ExistingFile(const std::string& dosPath) {
  std::uint8_t attributes = 0;
  if (kernel::GetAttributes(dosPath, attributes) != kernel::kOk) return std::nullopt;
  if (attributes & (kernel::kAttrDirectory | kernel::kAttrVolume)) return std::nullopt;
  std::string hostPath;
  if (kernel::ToHostPath(dosPath, hostPath) != kernel::kOk) return std::nullopt;
  return hostPath;
}

bool IsExecutable(const std::string& hostPath) {
  struct stat info {};
  return stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         access(hostPath.c_str(), X_OK) == 0;
}

std::optional<FoundCommand> FromFile(const std::string& dosPath) {
  const auto hostPath = ExistingFile(dosPath);
  if (!hostPath) return std::nullopt;
  FoundCommand found;
  if (Extension(dosPath) == kBatchExtension) {
    found.kind = FoundCommand::Kind::kBatchFile;
    found.batchFile = *hostPath;
    return found;
  }
  if (!IsExecutable(*hostPath)) return std::nullopt;
  found.program = ProgramEntry{*hostPath, {*hostPath}, ProgramKind::kHost};
  return found;
}

}  // namespace

std::optional<FoundCommand> FindCommand(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (!NamesAPath(name)) {
    if (auto entry = LookUpProgram(name)) return FoundCommand{FoundCommand::Kind::kProgram, *entry, {}};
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
