#pragma once
// Where the drive map comes from: the config file, DOSUTIL_DRIVES in the environment and
// the --drive options, in that order of strength (an option wins over the environment,
// which wins over the file, letter by letter).
//
// A mapping is L=MEDIUM[,ro][,size=SIZE][,partition=N]: letter L holds MEDIUM, a host directory or a
// diskette image file (a regular file or block device, or a name ending in .img, .ima,
// .vfd, .flp or .dsk that is not there yet: a drive without a diskette until it is
// formatted); "ro" makes it a write-protected disk; SIZE (160K 180K 320K 360K 720K 1.2M
// 1.44M 2.88M) gives it a diskette's capacity. A diskette drive may hold several media,
// MEDIUM|MEDIUM|..., "-" standing for an empty slot (A=disk1.img|disk2.img|-): the change
// key (Ctrl-F4 or Ctrl-\) puts the next one in, and ",slot=N" says which is in at start
// (1 the first). In MEDIUM a backslash takes the next character as it is, so "\,", "\;",
// "\|" and "\\" stand for a comma, a semicolon, a bar and a backslash, and "\ " for a blank
// that is kept at the end of a mapping (unescaped blanks and tabs around it are dropped),
// "\-" for a medium named "-". The writer below escapes all of these, so that a list read
// back gives the same mappings. A leading "~/" is
// the home directory; a relative MEDIUM is taken from the current directory (from the
// config file's folder in the file). A hard-disk image (one with a partition table) is its
// first primary FAT partition, or partition N (1-4 primary, 5... logical, as Linux numbers
// them); it takes no size=. --disk IMAGE[,ro] gives every FAT partition of the image a letter
// from C: on, as DOS did (DriveMap.h: DiskDriveMappings); a --drive option wins over it for a
// letter. With ",ro" every one of them is a write-protected disk and the image is opened
// read-only. IMAGE takes the escapes of MEDIUM ("\," for a comma).
//
// The config file ($XDG_CONFIG_HOME/dosutil/dosutil.conf, else ~/.config/dosutil/dosutil.conf,
// or --config FILE) has one setting a line, "#" starting a comment line:
//   drive L=MEDIUM[|MEDIUM...][,ro][,size=SIZE][,slot=N]
//   program NAME=COMMAND
//   cwd L:\PATH

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/drives/DriveMap.h"

namespace platform {

inline constexpr const char* kDrivesVariable = "DOSUTIL_DRIVES";
// As the config file: none at all (the null device, taken as an empty file).
inline constexpr std::string_view kNoConfigFile = "/dev/null";

struct DriveSetupRequest {
  std::vector<std::string> drives;  // --drive values
  std::vector<std::string> disks;   // --disk values (IMAGE[,ro]), in order
  std::string configFile;           // --config value
  bool configGiven = false;
  std::string cwd;                  // --cwd value
};

// The drive map the request, the config file and the environment make (with no drive
// configured anywhere, C: is the home directory) and the start directory asked for
// (--cwd, else the file's cwd; empty when neither gives one); an error line for the user,
// or empty. The config file must be a regular file of at most 1 MiB, or kNoConfigFile (a
// FIFO, another device or a directory in its place is refused, without waiting on it).
// Keeps the file's program lines. Setting the kernel up from them is
// kernel/DriveSetup.h's SetUpDrives.
std::string CollectDriveOptions(const DriveSetupRequest& request, std::vector<drives::DriveMapping>& mappings,
                                std::string& cwd);

// The host's current directory ("/" when it cannot be had).
std::string CurrentHostDirectory();

// The program lines of the config file, in order: (NAME, COMMAND).
const std::vector<std::pair<std::string, std::string>>& ConfiguredPrograms();
// Where each of them stands ("FILE:LINE"), for the error when one cannot be used.
const std::vector<std::string>& ConfiguredProgramPlaces();

// Parsing, for the above and for tests. base: folder for a relative DIR.
std::string ParseDriveMapping(std::string_view text, const std::string& base, drives::DriveMapping& mapping);
std::string ParseDriveList(std::string_view text, const std::string& base, std::vector<drives::DriveMapping>& mappings);

struct ConfigContents {
  std::vector<drives::DriveMapping> drives;
  std::vector<std::pair<std::string, std::string>> programs;
  std::vector<std::string> programPlaces;  // "FILE:LINE" of each program line
  std::string cwd;
};
std::string ParseConfigText(std::string_view text, const std::string& base, const std::string& fileName,
                            ConfigContents& contents);
std::string DefaultConfigPath();

// Later lists win, letter by letter.
std::vector<drives::DriveMapping> MergeMappings(const std::vector<std::vector<drives::DriveMapping>>& layers);

// The mapping texts, escaped so that ParseDriveList reads them back: for every mapping
// ParseDriveMapping gave, ParseDriveList(FormatDriveList(list)) gives the list again.
std::string FormatDriveMapping(const drives::DriveMapping& mapping);
std::string FormatDriveList(const std::vector<drives::DriveMapping>& mappings);

}  // namespace platform
