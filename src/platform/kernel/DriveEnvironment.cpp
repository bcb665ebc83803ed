/*
 * Writes the drive map and current directories as environment strings, and rebuilds that state
 * from them in a started program. Loading keeps a fixed order: map the drives, name the media
 * state file, restore each drive's directory, and apply the current directory last, since that
 * step also selects the drive.
 */
#include "platform/kernel/DriveEnvironment.h"

#include <cstdlib>

#include "platform/kernel/DosKernel.h"
#include "platform/drives/DriveMap.h"
#include "platform/drives/MediaSlots.h"
#include "platform/drives/MediaStateFile.h"
#include "platform/kernel/DriveSetup.h"

namespace platform {

std::string CurrentDirectoryText() {
  const int drive = kernel::GetCurrentDrive();
  return drives::DriveName(drive) + "\\" + drives::CurrentDirectoryOf(drive);
}

std::string CurrentDirectoriesText() {
  std::string text;
  for (int d = 0; d < drives::kDriveLetters; ++d) {
    if (!kernel::DriveMapped(d)) continue;
    if (!text.empty()) text += ';';
    text += drives::DriveName(d).front();
    text += "=\\" + drives::CurrentDirectoryOf(d);
  }
  return text;
}

std::vector<std::string> DriveEnvironment() {
  // Each drive of several media with the one that is in it now.
  std::vector<drives::DriveMapping> mappings = drives::ConfiguredMappings();
  for (drives::DriveMapping& mapping : mappings) {
    if (mapping.media.size() < 2) continue;
    // Works on a copy of the configured mappings; slot and directory change together, so that the
    // list names the disk now in the drive.
    mapping.slot = drives::CurrentSlotOf(mapping.drive);
    mapping.directory = mapping.media[static_cast<std::size_t>(mapping.slot)];
  }
  return {std::string(kDrivesVariable) + "=" + FormatDriveList(mappings),
          std::string(kCwdVariable) + "=" + CurrentDirectoryText(),
          std::string(kCurDirsVariable) + "=" + CurrentDirectoriesText()};
}

std::string LoadDrivesFromEnvironment() {
  DriveSetupRequest request;
  request.configGiven = true;
  request.configFile = kNoConfigFile;  // the map comes from the environment only
  if (const char* cwd = std::getenv(kCwdVariable); cwd && *cwd) request.cwd = cwd;
  // Kept out of the setup request so that it is applied once, after the media state and the
  // directory list.
  const std::string cwd = request.cwd;
  request.cwd.clear();
  if (std::string error = SetUpDrives(request); !error.empty()) return error;
  if (const char* media = std::getenv(drives::kMediaStateVariable); media && *media) drives::UseMediaStateFile(media);
  if (const char* dirs = std::getenv(kCurDirsVariable); dirs && *dirs) {
    std::string list(dirs);
    std::size_t start = 0;
    while (start <= list.size()) {
      std::size_t end = list.find(';', start);
      if (end == std::string::npos) end = list.size();
      const std::string item = list.substr(start, end - start);
      start = end + 1;
      // "C=\DOCS" becomes "C:\DOCS". The result is ignored, so one directory that is gone does not
      // stop the others from being restored.
      if (item.size() >= 2 && item[1] == '=') kernel::ChangeDirectory(item.substr(0, 1) + ":" + item.substr(2));
    }
  }
  if (!cwd.empty()) return ApplyStartDirectory(cwd);
  return {};
}

}  // namespace platform
