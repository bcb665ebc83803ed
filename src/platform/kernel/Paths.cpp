// DOS paths: the drive, the current directory, 8.3 names; the current drive and
// directories.

#include "platform/drives/ShortNames.h"
#include "platform/kernel/KernelInternals.h"

namespace platform::kernel {

namespace internal {

namespace {

// Either slash separates, and empty parts are dropped, so a leading, doubled or trailing slash
// adds nothing: \A\\B/ gives A and B.
std::vector<std::string> SplitDos(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

std::string JoinDos(const DosPath& path) {
  std::string text;
  for (const std::string& name : path) text += (text.empty() ? "" : "\\") + name;
  return text;
}

DosPath Located::Path() const {
  DosPath path = dir;
  if (!leaf.empty()) path.push_back(leaf);
  return path;
}

std::string Located::Dos() const { return JoinDos(Path()); }

int SplitDrive(const std::string& path, int& drive, std::string& rest) {
  if (path.size() >= 2 && path[1] == ':') {
    // Clearing bit 0x20 turns a small letter into its capital: c (0x63) becomes C (0x43), drive 2.
    // What then lies outside A to Z is refused.
    const char letter = static_cast<char>(path[0] & ~0x20);
    if (letter < 'A' || letter > 'Z') return kInvalidDrive;
    drive = letter - 'A';
    rest = path.substr(2);
  } else {
    drive = drives::CurrentDriveIndex();
    rest = path;
  }
  return drives::DriveAt(drive).mapped ? kOk : kInvalidDrive;
}

// The dots are resolved as text before any name is checked: with the current directory A\B, the
// path ..\C\D.TXT becomes A, C, D.TXT, so dir holds A and C and leaf is D.TXT. When no part is
// left, leaf stays empty and leafValid true, which is what IsRoot tests.
int ParseDosPath(int drive, const std::string& rest, Located& where) {
  where = Located{};
  where.drive = drive;
  std::vector<std::string> parts;
  if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) parts = SplitDos(drives::CurrentDirectoryOf(drive));
  for (std::string& part : SplitDos(rest)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string name;
    const bool last = i + 1 == parts.size();
    if (drives::NormalizeDosName(parts[i], name)) {
      (last ? where.leaf : where.dir.emplace_back()) = std::move(name);
      continue;
    }
    // Only the last name may be invalid, since a search or a look-up can still report it as not
    // found.
    if (!last) return kPathNotFound;
    where.leafValid = false;
    where.leaf = drives::UpperDosName(parts[i]);
  }
  return kOk;
}

int Locate(DriveMedium& medium, int drive, const std::string& rest, Located& where, bool toOpen) {
  if (const int error = ParseDosPath(drive, rest, where)) return error;
  if (!where.leafValid) {
    // A last name that is no 8.3 name is never found; the directories on the way still
    // must be there.
    if (where.dir.empty()) return kOk;
    EntryInfo info;
    const int error = medium.Look(where.dir, info);
    return error == kFileNotFound ? kPathNotFound : error;
  }
  const int error = toOpen ? medium.LookToOpen(where.Path(), where.info) : medium.Look(where.Path(), where.info);
  // A missing last name is a success with exists still false, so callers must test exists
  // themselves. The root has no last name to be missing, so its failure goes back as an error.
  if (error == kFileNotFound && !where.IsRoot()) return kOk;
  if (error != kOk) return error;
  where.exists = true;
  return kOk;
}

}  // namespace internal

using namespace internal;

int GetCurrentDrive() { return drives::CurrentDriveIndex(); }

int SetCurrentDrive(int drive) {
  if (drives::DriveAt(drive).mapped) drives::SetCurrentDriveIndex(drive);
  // The answer is the number of drive letters whether or not the switch took place; an unmapped
  // drive leaves the current one as it was.
  return drives::kDriveLetters;
}

bool DriveMapped(int drive) { return drives::DriveAt(drive).mapped; }

int GetCurrentDirectory(int drive, std::string& path) {
  // Here 0 means the current drive and 1 is A, so 3 gives index 2, drive C.
  const int index = drive == 0 ? drives::CurrentDriveIndex() : drive - 1;
  if (!drives::DriveAt(index).mapped) return Finish(kInvalidDrive);
  path = drives::CurrentDirectoryOf(index);
  return kOk;
}

int ChangeDirectory(const std::string& path) {
  return OnPath(path, false, [&](DriveMedium& medium, int drive, const std::string& rest) -> int {
    Located where;
    if (const int error = Locate(medium, drive, rest, where)) return error;
    if (!where.leafValid || !where.exists || !where.info.directory) return kPathNotFound;
    // Reached only after the look-up has passed, so a failed change keeps the old directory. Dos()
    // gives normalized names without a leading backslash, which ParseDosPath splits again for
    // relative paths.
    drives::SetCurrentDirectoryOf(drive, where.Dos());
    return kOk;
  });
}

}  // namespace platform::kernel
