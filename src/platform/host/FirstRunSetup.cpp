/*
 * Prepares a first run by writing a drive map and a start directory to the config file, then
 * making the host folders behind A:, B: and Z: with a CONFIG.IFO in the suite's home directory.
 * DefaultFirstRunPlaces settles the three host paths and RunFirstRunSetup works from them alone.
 * The config file comes first, since a no to replacing it ends the run before any data folder is
 * made. A later failure does not undo what was already written.
 */
#include "platform/host/FirstRunSetup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/drives/DriveOptions.h"
#include "platform/drives/WholeFile.h"

namespace platform {

namespace {

constexpr int kDriveA = 0;
constexpr int kDriveB = 1;
constexpr int kDriveC = 2;
constexpr int kHomeDrive = 25;  // Z:
constexpr const char* kHomeDriveFolder = "Z";
constexpr const char* kHomeDirName = "ZOLT";
// Repeats kHomeDrive and kHomeDirName in DOS form, as the CONFIG.IFO text does, so a change to one
// has to be made in all of them.
constexpr const char* kStartDirectory = "Z:\\ZOLT";
// The four items of CONFIG.IFO: home drive, home directory, screen mode, and one unused.
constexpr const char* kConfigIfo = "\"Z:\",\"ZOLT\",\"COLOR\",\"0\"\r\n";

struct Diskette {
  int drive;
  const char* folder;
  const char* size;
};
// Both ConfigText and the folder loop of the set-up walk this table, so each mapped diskette drive
// gets its folder.
constexpr Diskette kDiskettes[] = {{kDriveA, "A", "1.44M"}, {kDriveB, "B", "1.2M"}};

// A variable set to nothing counts as unset.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

std::string HomeDir() { return EnvOr("HOME", "/"); }

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// lstat does not follow links, so a symbolic link whose target is gone still counts as existing
// and the user is asked before it is replaced.
bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  // With a null buffer getcwd allocates the result itself, hence the free below, which also
  // accepts the null of a failed call.
  char* cwd = getcwd(nullptr, 0);
  std::string base = cwd ? cwd : "/";
  std::free(cwd);
  return base + "/" + path;
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// Every missing folder of path, as mkdir -p makes them.
bool MakeFolders(const std::string& path) {
  if (IsDirectory(path)) return true;
  // Ends the recursion: ParentOf("/") is "/" again. For /a/b/c where only /a exists, the calls
  // climb to /a, then make /a/b and /a/b/c on the way back.
  if (path.empty() || path == "/") return false;
  if (!MakeFolders(ParentOf(path))) return false;
  // EEXIST is fine if another process made the folder since the check above, but a plain file of
  // that name still fails.
  return mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory(path));
}

bool AskYes(const std::string& question, std::FILE* in, std::FILE* out) {
  std::fprintf(out, "%s [y/N] ", question.c_str());
  std::fflush(out);
  char answer[64];
  // End of input counts as no, so a run without anyone to answer replaces nothing.
  if (!std::fgets(answer, sizeof answer, in)) {
    std::fputc('\n', out);
    return false;
  }
  return answer[0] == 'y' || answer[0] == 'Y';
}

// Writes path unless it exists and the user keeps it; false only on a failed write.
bool Place(const std::string& path, const std::string& text, bool& kept, std::FILE* in, std::FILE* talk) {
  // The question is asked only when the file exists, because && stops at a false Exists.
  kept = Exists(path) && !AskYes(path + " exists. Replace it?", in, talk);
  if (kept) return true;
  if (!MakeFolders(ParentOf(path)) || drives::WriteWholeFile(path, text, 0666) != 0) {
    std::fprintf(talk, "dosutil: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

drives::DriveMapping Mapping(int drive, const std::string& directory, const std::string& size = {}) {
  drives::DriveMapping mapping;
  mapping.drive = drive;
  mapping.directory = directory;
  mapping.size = size;
  return mapping;
}

std::string ConfigText(const FirstRunPlaces& places) {
  std::vector<drives::DriveMapping> drives;
  for (const Diskette& diskette : kDiskettes)
    drives.push_back(Mapping(diskette.drive, places.dataDir + "/" + diskette.folder, diskette.size));
  drives.push_back(Mapping(kDriveC, places.cDirectory));
  drives.push_back(Mapping(kHomeDrive, places.dataDir + "/" + kHomeDriveFolder));
  std::string text =
      "# dosutil.conf, written by dosutil --setup.\n"
      "# C: is your own directory; A: and B: are diskette drives; Z: holds the suite's\n"
      "# home directory Z:\\ZOLT (CONFIG.IFO and the tree files).\n";
  for (const drives::DriveMapping& mapping : drives) text += "drive " + FormatDriveMapping(mapping) + "\n";
  text += std::string("cwd ") + kStartDirectory + "\n";
  return text;
}

}  // namespace

FirstRunPlaces DefaultFirstRunPlaces(const std::string& dir) {
  FirstRunPlaces places;
  // The config file outlives this run's current directory, so a relative DIR is made absolute;
  // trailing slashes then go, but a lone "/" stays.
  places.cDirectory = dir.empty() ? HomeDir() : Absolute(dir);
  while (places.cDirectory.size() > 1 && places.cDirectory.back() == '/') places.cDirectory.pop_back();
  places.configFile = DefaultConfigPath();
  places.dataDir = EnvOr("XDG_DATA_HOME", HomeDir() + "/.local/share") + "/dosutil";
  return places;
}

int RunFirstRunSetup(const FirstRunPlaces& places, const std::string& startCommand, std::FILE* in,
                     std::FILE* out, std::FILE* talk) {
  // Tested before the first write, so a mistyped DIR leaves no files behind.
  if (!IsDirectory(places.cDirectory)) {
    std::fprintf(talk, "dosutil: %s is not a directory\n", places.cDirectory.c_str());
    return 2;
  }
  bool kept = false;
  if (!Place(places.configFile, ConfigText(places), kept, in, talk)) return 2;
  if (kept) {
    std::fprintf(talk, "dosutil: nothing changed.\n");
    return 1;
  }
  for (const Diskette& diskette : kDiskettes) {
    if (!MakeFolders(places.dataDir + "/" + diskette.folder)) {
      std::fprintf(talk, "dosutil: cannot make %s/%s\n", places.dataDir.c_str(), diskette.folder);
      return 2;
    }
  }
  const std::string homeDir = places.dataDir + "/" + kHomeDriveFolder + "/" + kHomeDirName;
  // Place also makes the Z and ZOLT folders on the way. Keeping an existing CONFIG.IFO is no
  // refusal here: kept is not looked at again and the set-up still ends with 0.
  if (!Place(homeDir + "/CONFIG.IFO", kConfigIfo, kept, in, talk)) return 2;

  std::fprintf(out,
               "dosutil: set up in %s\n"
               "  C: is %s\n"
               "  A: and B: are diskette drives in %s\n"
               "  Z:\\ZOLT is the suite's home directory (CONFIG.IFO)\n"
               "Start the module with:\n"
               "  %s\n"
               "and choose Update Directory Tree once, so that File Maintenance has C:'s tree.\n",
               places.configFile.c_str(), places.cDirectory.c_str(), places.dataDir.c_str(),
               startCommand.c_str());
  return 0;
}

}  // namespace platform
