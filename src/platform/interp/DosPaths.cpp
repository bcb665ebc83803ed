/*
 * Works on DOS paths as text and asks the kernel only for drives, current directories and
 * attributes. FullDosPath takes the drive from DriveOfPath, puts that drive's current directory in
 * front of a relative path, and resolves the parts on a stack. Both kinds of slash separate parts
 * on input; the separators added are backslashes.
 */
#include "platform/interp/DosPaths.h"

#include <vector>

#include "platform/interp/CommandLineWords.h"
#include "platform/kernel/DosKernel.h"

namespace platform {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

int DriveOfPath(std::string_view path) {
  if (!HasDrive(path)) return kernel::GetCurrentDrive();
  return UpperCase(path.substr(0, 1))[0] - 'A';
}

bool FullDosPath(std::string_view path, std::string& full) {
  const int drive = DriveOfPath(path);
  if (HasDrive(path)) path.remove_prefix(2);
  std::string start;
  // A relative path fails through the current directory call; a rooted one needs no such call, so
  // its drive is checked separately.
  if (path.empty() || !IsSeparator(path.front())) {
    if (kernel::GetCurrentDirectory(drive + 1, start) != kernel::kOk) return false;
  } else if (!kernel::DriveMapped(drive)) {
    return false;
  }
  std::vector<std::string> parts;
  std::string part;
  // The closing backslash flushes the last part. With DOCS current on C, "..\a.txt" pushes DOCS,
  // pops it and pushes A.TXT, giving "C:\A.TXT".
  for (const char c : start + "\\" + std::string(path) + "\\") {
    if (!IsSeparator(c)) {
      part += c;
      continue;
    }
    if (part == "..") {
      // A ".." at the root has nothing to remove and is ignored.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(UpperCase(part));
    }
    part.clear();
  }
  full = std::string(1, static_cast<char>('A' + drive)) + ":";
  for (const std::string& name : parts) full += "\\" + name;
  if (parts.empty()) full += "\\";
  return true;
}

SplitPath SplitLastPart(std::string_view path) {
  std::size_t cut = 0;
  // The drive stays with the directory even without a slash: "A:X" splits into "A:" and "X".
  if (HasDrive(path)) cut = 2;
  for (std::size_t i = cut; i < path.size(); ++i) {
    if (IsSeparator(path[i])) cut = i + 1;
  }
  return {std::string(path.substr(0, cut)), std::string(path.substr(cut))};
}

std::string JoinDosPath(std::string_view directory, std::string_view name) {
  if (directory.empty() || IsSeparator(directory.back()) || directory.back() == ':') {
    return std::string(directory) + std::string(name);
  }
  return std::string(directory) + "\\" + std::string(name);
}

bool IsDirectory(std::string_view path) {
  std::uint8_t attributes = 0;
  return kernel::GetAttributes(std::string(path), attributes) == kernel::kOk &&
         (attributes & kernel::kAttrDirectory) != 0;
}

}  // namespace platform
