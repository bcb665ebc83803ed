/*
 * Configures the drive map, then picks the starting place: the requested directory, whose failure
 * is reported, else the host's current directory where a mapped drive shows it, else the current
 * drive's root.
 */
#include "platform/kernel/DriveSetup.h"

#include "platform/drives/DriveMap.h"
#include "platform/kernel/DosKernel.h"

namespace platform {

std::string ApplyStartDirectory(const std::string& dosPath) {
  const std::string quoted = "start directory '" + dosPath + "': ";
  if (dosPath.size() < 2 || dosPath[1] != ':') return quoted + "expected L:\\PATH";
  // Clearing bit 20h turns 'c' (63h) into 'C' (43h).
  const char letter = static_cast<char>(dosPath[0] & ~0x20);
  if (letter < 'A' || letter > 'Z' || !kernel::DriveMapped(letter - 'A')) return quoted + "no such drive";
  std::string path = dosPath;
  // A bare "C:" would mean that drive's current directory; here it means the root.
  if (path.size() == 2) path += "\\";
  const int error = kernel::ChangeDirectory(path);
  if (error == kernel::kNotReady) return quoted + "the drive's directory does not exist";
  if (error != kernel::kOk) return quoted + "no such directory";
  // ChangeDirectory does not select the drive; a failure above leaves the current one as it was.
  kernel::SetCurrentDrive(letter - 'A');
  return {};
}

std::string SetUpDrives(const DriveSetupRequest& request) {
  std::vector<drives::DriveMapping> mappings;
  std::string cwd;
  if (std::string error = CollectDriveOptions(request, mappings, cwd); !error.empty()) return error;
  drives::ConfigureDrives(mappings);
  if (!cwd.empty()) return ApplyStartDirectory(cwd);
  std::string here;
  if (kernel::FromHostPath(CurrentHostDirectory(), here) == kernel::kOk && ApplyStartDirectory(here).empty()) return {};
  const int drive = kernel::GetCurrentDrive();
  kernel::ChangeDirectory(std::string(1, static_cast<char>('A' + drive)) + ":\\");
  return {};
}

}  // namespace platform
