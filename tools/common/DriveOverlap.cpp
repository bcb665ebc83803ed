/*
 * Finds a mapped drive whose directory equals or lies below another drive's, by comparing path
 * text, and words the refusal from the result.
 */
#include "DriveOverlap.h"

#include "platform/drives/DosCodes.h"
#include "platform/drives/DriveMap.h"

namespace tools {

namespace drives = platform::drives;

namespace {

// Directories are absolute and without trailing slashes once the map is configured.
bool Within(const std::string& inner, const std::string& outer) {
  // An empty outer path would be a prefix of everything, so it holds nothing.
  if (outer.empty() || inner.size() < outer.size() || inner.compare(0, outer.size(), outer) != 0) return false;
  // The slash check keeps /a from holding /ab, while /a/b passes; the root needs its own case
  // because its slash is already part of the prefix.
  return inner.size() == outer.size() || outer == "/" || inner[outer.size()] == '/';
}

}  // namespace

int DriveHeldBy(int drive) {
  const drives::Drive& outer = drives::DriveAt(drive);
  if (!outer.mapped) return -1;
  for (int other = 0; other < drives::kDriveLetters; ++other) {
    if (other == drive || !drives::DriveAt(other).mapped) continue;
    if (Within(drives::DriveAt(other).directory, outer.directory)) return other;
  }
  return -1;
}

std::string HeldDriveRefusal(int drive, const std::string& program) {
  const int held = DriveHeldBy(drive);
  if (held < 0) return {};
  return "Drive " + drives::DriveName(drive) + " holds drive " + drives::DriveName(held) + " in its directory: " + program +
         " would move\nthat drive to the trash with the rest. Nothing was changed.";
}

}  // namespace tools
