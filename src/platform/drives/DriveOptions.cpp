/*
 * Builds the drive map and start directory from the config file, the environment variable, the
 * disk images and the drive options. CollectDriveOptions parses these layers in turn and passes
 * them to MergeMappings weakest first; the first non-empty error text ends the run. Lists are
 * split at semicolons, commas and bars with their backslashes still in place, and a medium is
 * unescaped only just before it becomes a path. The Format functions write the same syntax back.
 * Program lines go into one static object that ConfiguredPrograms and ConfiguredProgramPlaces
 * read, so they are there only after CollectDriveOptions has succeeded.
 */
#include "platform/drives/DriveOptions.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/drives/DiskCapacity.h"
#include "platform/drives/MediaSlots.h"
#include "platform/pc/AsciiCase.h"

namespace platform {

namespace {

// Only the program lines and their places are stored here; the drives and cwd of a config file go
// out through CollectDriveOptions' parameters. Being a function static, it is built at the first
// call and lives to the end of the program, so references into it stay valid.
ConfigContents& ConfiguredFile() {
  static ConfigContents contents;
  return contents;
}

std::string HomeDirectory() {
  // An empty HOME counts as unset and falls through to the password database.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

}  // namespace

std::string CurrentHostDirectory() {
  // With a null buffer getcwd allocates one of the needed length, so no path limit applies here
  // and the result must be freed. On failure it is null, which free accepts.
  char* cwd = getcwd(nullptr, 0);
  std::string text = cwd ? cwd : "/";
  free(cwd);
  return text;
}

namespace {

std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// Splits at an unescaped separator; escapes stay for the next step.
std::vector<std::string> SplitEscaped(std::string_view text, char separator) {
  // Starts with one empty part, so the result is never empty and callers may take parts[0] without
  // a check. Adjacent separators give empty parts: "a,,b" becomes "a", "" and "b".
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both the backslash and the character after it are copied, so a later split at another
    // separator still sees the escape: "a\,b,ro" split at commas gives "a\,b" and "ro". A
    // backslash at the very end has nothing to escape and is an ordinary character.
    if (text[i] == '\\' && i + 1 < text.size()) {
      parts.back() += text[i];
      parts.back() += text[++i];
    } else if (text[i] == separator) {
      parts.emplace_back();
    } else {
      parts.back() += text[i];
    }
  }
  return parts;
}

// Must run once, after all splitting and trimming: a second pass would eat backslashes that belong
// to the name, and an earlier one would turn escaped commas and bars into separators. A lone
// backslash at the end stays.
std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// The characters the reader splits or trims at; each is written with a backslash before it.
bool NeedsEscape(char c) {
  // Has to cover the separators SplitEscaped is called with and the blanks of IsBlank; one left
  // out would make a written mapping read back differently.
  return c == '\\' || c == ',' || c == ';' || c == '|' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One medium as the reader takes it back: a medium named "-" (an empty slot's mark) is escaped too.
std::string Escape(std::string_view text) {
  if (text == drives::kEmptySlot) return "\\" + std::string(text);
  std::string out;
  for (char c : text) {
    if (NeedsEscape(c)) out += '\\';
    out += c;
  }
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Trims the blanks around a mapping, keeping one a backslash escapes (a medium may end in one).
std::string TrimUnescaped(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  std::size_t end = first;  // just after the last character that stays
  for (std::size_t i = first; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      // Steps over the escaped character and counts it as kept even when it is a blank. For "dir\"
      // followed by two blanks, the backslash is at 3 and the first blank at 4, so end becomes 5
      // and only the second blank is dropped.
      end = ++i + 1;
    } else if (!IsBlank(text[i])) {
      end = i + 1;
    }
  }
  return std::string(text.substr(first, end - first));
}

// Expects text that is already unescaped. An empty base means the current directory, and an empty
// directory is returned empty.
std::string Absolute(std::string directory, const std::string& base) {
  // substr(1) keeps the slash, so "~/dos" becomes the home directory followed by "/dos". "~name"
  // is not expanded and counts as a relative path.
  if (directory == "~" || directory.rfind("~/", 0) == 0) directory = HomeDirectory() + directory.substr(1);
  if (!directory.empty() && directory[0] != '/') directory = (base.empty() ? CurrentHostDirectory() : base) + "/" + directory;
  return directory;
}

// The largest config file read: far more than any set of drive and program lines.
constexpr off_t kLargestConfigFile = 1 << 20;

// Reads the config file into text: a regular file of at most kLargestConfigFile bytes (or
// kNoConfigFile, an empty one), opened without waiting (a FIFO in its place does not block the start). An error line
// when it cannot be used; found is false (and no error) when there is no file at all.
std::string ReadConfigFile(const std::string& path, std::string& text, bool& found) {
  found = false;
  if (path == kNoConfigFile) {
    found = true;
    return {};
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  // Only ENOENT counts as having no file; a file that exists but may not be opened is an error, so
  // its settings are not silently dropped. The caller decides through found whether a missing file
  // matters.
  if (fd < 0) return errno == ENOENT ? std::string() : "cannot read the config file " + path;
  found = true;
  struct stat info {};
  std::string error;
  // Checks the open descriptor, not the path, so the file examined is the one read below even if
  // the path is replaced meanwhile.
  if (::fstat(fd, &info) != 0) {
    error = "cannot read the config file " + path;
  } else if (!S_ISREG(info.st_mode)) {
    error = "the config file " + path + " is not a regular file";
  } else if (info.st_size > kLargestConfigFile) {
    error = "the config file " + path + " is larger than " + std::to_string(kLargestConfigFile / 1024) + " KiB";
  }
  char buffer[16384];
  while (error.empty()) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is repeated; it is neither an error nor the end of the file.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = "cannot read the config file " + path;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // The size from fstat is only a first check, so the limit is applied again to what was really
    // read. The error set here ends the loop through its condition, and the descriptor is still
    // closed.
    if (text.size() > static_cast<std::size_t>(kLargestConfigFile))  // grew while read
      error = "the config file " + path + " is larger than " + std::to_string(kLargestConfigFile / 1024) + " KiB";
  }
  ::close(fd);
  return error;
}

// A --disk value, IMAGE[,ro], its IMAGE written with the escapes of a mapping's MEDIUM.
std::string ParseDiskValue(std::string_view text, std::string& path, bool& readOnly) {
  const std::string quoted = "--disk '" + std::string(text) + "': ";
  // Commas are split off while the escapes stand, so the image "a\,b.img,ro" gives the path
  // "a,b.img" and the option "ro".
  const std::vector<std::string> parts = SplitEscaped(TrimUnescaped(text), ',');
  const std::string image = Unescape(TrimUnescaped(parts[0]));
  if (image.empty()) return quoted + "no disk image given";
  path = Absolute(image, {});
  readOnly = false;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    // A comma with nothing after it is refused too, since its empty option is not "ro".
    if (Trim(parts[i]) != "ro") return quoted + "unknown option '" + Trim(parts[i]) + "' (options: ro)";
    readOnly = true;
  }
  return {};
}

// Makes the mappings of the read-only disks' partitions write-protected.
void ProtectDisks(const std::vector<std::string>& readOnlyPaths, std::vector<drives::DriveMapping>& mappings) {
  // Matches by the exact path text, so both sides must have come through the same Absolute call.
  // An image given twice, once with ro, has the mappings of both protected. The flag is only ever
  // set here, not cleared.
  for (drives::DriveMapping& mapping : mappings) {
    for (const std::string& path : readOnlyPaths) mapping.readOnly = mapping.readOnly || mapping.directory == path;
  }
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // A bare file name lies in the current directory, and "/x.conf" in "/", where cutting at the
  // slash would leave an empty text.
  if (slash == std::string::npos) return CurrentHostDirectory();
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// Returns an empty text on success, else an error quoting the mapping. After an error the mapping
// may be partly filled and must not be used.
std::string ParseDriveMapping(std::string_view text, const std::string& base, drives::DriveMapping& mapping) {
  const std::string quoted = "drive mapping '" + std::string(text) + "': ";
  const std::string trimmed = TrimUnescaped(text);
  if (trimmed.size() < 3 || trimmed[1] != '=') return quoted + "expected L=DIR[,ro][,size=SIZE]";
  // Clearing bit 0x20 folds lower case to upper: 'c' (0x63) becomes 'C' (0x43). The range test
  // after it rejects whatever does not land on a letter.
  const char letter = static_cast<char>(trimmed[0] & ~0x20);
  if (letter < 'A' || letter > 'Z') return quoted + "'" + trimmed.substr(0, 1) + "' is not a drive letter (A-Z)";
  mapping = drives::DriveMapping{};
  mapping.drive = letter - 'A';
  const std::vector<std::string> parts = SplitEscaped(std::string_view(trimmed).substr(2), ',');
  std::vector<std::string> media;
  // Compared before unescaping, so "-" is an empty slot while "\-" is a medium named "-". An empty
  // slot is held as an empty string, which is why an empty medium between bars has to be refused.
  for (const std::string& medium : SplitEscaped(parts[0], '|')) {
    if (medium == drives::kEmptySlot) {
      media.emplace_back();
      continue;
    }
    if (Unescape(medium).empty()) return quoted + (media.empty() && parts[0].empty() ? "no directory given" : "an empty medium in the list (\"-\" is an empty slot)");
    media.push_back(Absolute(Unescape(medium), base));
  }
  int slot = 1;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string option = Trim(parts[i]);
    if (option.rfind("slot=", 0) == 0) {
      // Text that is no slot number becomes 0 and fails the range check with the rest. Media are
      // complete before options are read, so "slot=3" with two media is caught here.
      slot = drives::ParseSlotNumber(std::string_view(option).substr(5)).value_or(0);
      if (slot < 1 || slot > static_cast<int>(media.size()))
        return quoted + "slot " + option.substr(5) + " is not one of the " + std::to_string(media.size()) + " media";
    } else if (option == "ro") {
      mapping.readOnly = true;
    } else if (option.rfind("partition=", 0) == 0) {
      const std::string number = option.substr(10);
      mapping.partition = std::atoi(number.c_str());
      // The digit test is needed because atoi stops at the first other character and would take
      // "5x" as 5.
      if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || mapping.partition < 1 ||
          mapping.partition > 255)
        return quoted + "partition '" + number + "' is not a partition number (1-4 primary, 5 on logical)";
    } else if (option.rfind("size=", 0) == 0) {
      mapping.size = option.substr(5);
      if (!drives::FindDiskFormat(mapping.size))
        return quoted + "unknown size '" + mapping.size + "' (sizes: " + std::string(drives::DiskFormatNames()) + ")";
      // Stores the format table's own name for the size, so that FormatDriveMapping writes one
      // spelling whatever was typed.
      mapping.size = std::string(drives::FindDiskFormat(mapping.size)->name);
    } else {
      return quoted + "unknown option '" + option + "' (options: ro, size=SIZE, slot=N, partition=N)";
    }
  }
  // Options may come in any order, so combinations are checked only once all of them have been
  // read.
  if (mapping.partition && media.size() > 1) return quoted + "partition= names a partition of one disk image";
  if (mapping.partition && !mapping.size.empty())
    return quoted + "size= does not go with partition= (a partition has the size it has)";
  for (const std::string& medium : media) {
    struct stat info;
    // A path that stat cannot reach is accepted here, as an image may not exist yet; only
    // something present of the wrong kind, such as a FIFO or a character device, is refused.
    if (!medium.empty() && stat(medium.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode) &&
        !S_ISBLK(info.st_mode))
      return quoted + medium + " is neither a directory nor an image file";
  }
  // The directory is the medium that is in at the start, and must be copied before the list is
  // moved away. "A=/a.img|/b.img|-,slot=2" gives directory "/b.img", three media and slot 1,
  // counted from 0. With a single medium, the media list stays empty.
  mapping.directory = media[static_cast<std::size_t>(slot - 1)];
  if (media.size() > 1) {
    mapping.media = std::move(media);
    mapping.slot = slot - 1;
  }
  return {};
}

std::string ParseDriveList(std::string_view text, const std::string& base, std::vector<drives::DriveMapping>& mappings) {
  for (const std::string& part : SplitEscaped(text, ';')) {
    // Empty parts are skipped, so a trailing or doubled semicolon does no harm.
    if (TrimUnescaped(part).empty()) continue;
    drives::DriveMapping mapping;
    if (std::string error = ParseDriveMapping(part, base, mapping); !error.empty()) return error;
    mappings.push_back(std::move(mapping));
  }
  return {};
}

// Stops at the first bad line with "FILE:LINE: " before the error; settings from earlier lines are
// then already in contents. Repeated drive lines are all kept, the last one for a letter winning
// in MergeMappings, and a later cwd replaces an earlier one.
std::string ParseConfigText(std::string_view text, const std::string& base, const std::string& fileName,
                            ConfigContents& contents) {
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string where = fileName + ":" + std::to_string(number) + ": ";
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const std::size_t blank = trimmed.find_first_of(" \t");
    const std::string keyword = trimmed.substr(0, blank);
    const std::string value = blank == std::string::npos ? std::string() : Trim(trimmed.substr(blank));
    if (keyword == "drive") {
      drives::DriveMapping mapping;
      if (std::string error = ParseDriveMapping(value, base, mapping); !error.empty()) return where + error;
      contents.drives.push_back(std::move(mapping));
    } else if (keyword == "program") {
      // Splits at the first equals sign, so the command may hold more of them: "ed=vi -c x=y"
      // gives the name "ED" and the command "vi -c x=y".
      const std::size_t equals = value.find('=');
      if (equals == std::string::npos || Trim(value.substr(0, equals)).empty() || Trim(value.substr(equals + 1)).empty())
        return where + "expected program NAME=COMMAND";
      contents.programs.emplace_back(AsciiUpper(Trim(value.substr(0, equals))), Trim(value.substr(equals + 1)));
      // Pushed together with the program above, so both lists keep the same length and index.
      contents.programPlaces.push_back(fileName + ":" + std::to_string(number));
    } else if (keyword == "cwd") {
      if (value.empty()) return where + "expected cwd L:\\PATH";
      contents.cwd = value;
    } else {
      return where + "unknown setting '" + keyword + "' (settings: drive, program, cwd)";
    }
  }
  return {};
}

std::string DefaultConfigPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string folder = (xdg && *xdg) ? std::string(xdg) : HomeDirectory() + "/.config";
  return folder + "/dosutil/dosutil.conf";
}

std::vector<drives::DriveMapping> MergeMappings(const std::vector<std::vector<drives::DriveMapping>>& layers) {
  // One place per letter, indexed by drive, which must be from 0 to kDriveLetters - 1. A later
  // mapping replaces the whole earlier one: "C=/a,ro" followed by "C=/b" leaves C: writable. The
  // result comes out in letter order.
  std::vector<drives::DriveMapping> byLetter(drives::kDriveLetters);
  std::vector<bool> present(drives::kDriveLetters, false);
  for (const auto& layer : layers) {
    for (const auto& mapping : layer) {
      byLetter[mapping.drive] = mapping;
      present[mapping.drive] = true;
    }
  }
  std::vector<drives::DriveMapping> merged;
  for (int d = 0; d < drives::kDriveLetters; ++d)
    if (present[d]) merged.push_back(byLetter[d]);
  return merged;
}

std::string FormatDriveMapping(const drives::DriveMapping& mapping) {
  std::string text(1, static_cast<char>('A' + mapping.drive));
  text += '=';
  if (mapping.media.empty()) {
    text += mapping.directory.empty() ? std::string(drives::kEmptySlot) : Escape(mapping.directory);
  } else {
    for (std::size_t i = 0; i < mapping.media.size(); ++i) {
      if (i) text += '|';
      text += mapping.media[i].empty() ? std::string(drives::kEmptySlot) : Escape(mapping.media[i]);
    }
    // Slots are counted from 0 inside and from 1 in the text; the first slot is the reader's
    // default and is left out.
    if (mapping.slot > 0) text += ",slot=" + std::to_string(mapping.slot + 1);
  }
  if (mapping.readOnly) text += ",ro";
  if (!mapping.size.empty()) text += ",size=" + mapping.size;
  if (mapping.partition) text += ",partition=" + std::to_string(mapping.partition);
  return text;
}

std::string FormatDriveList(const std::vector<drives::DriveMapping>& mappings) {
  std::string text;
  for (const auto& mapping : mappings) {
    if (!text.empty()) text += ';';
    text += FormatDriveMapping(mapping);
  }
  return text;
}

std::string CollectDriveOptions(const DriveSetupRequest& request, std::vector<drives::DriveMapping>& mappings,
                                std::string& cwd) {
  ConfigContents file;
  const std::string configPath = request.configGiven ? request.configFile : DefaultConfigPath();
  bool found = false;
  std::string text;
  if (std::string error = ReadConfigFile(configPath, text, found); !error.empty()) return error;
  // Only a file named by the user has to exist; the default one may be missing.
  if (request.configGiven && !found) return "cannot read the config file " + configPath;
  if (found) {
    if (std::string error = ParseConfigText(text, FolderOf(configPath), configPath, file); !error.empty()) return error;
  }
  std::vector<drives::DriveMapping> environment;
  if (const char* drives = std::getenv(kDrivesVariable); drives && *drives) {
    if (std::string error = ParseDriveList(drives, {}, environment); !error.empty())
      return std::string(kDrivesVariable) + ": " + error;
  }
  std::vector<std::string> diskPaths, readOnlyDisks;
  for (const std::string& disk : request.disks) {
    std::string path;
    bool readOnly = false;
    if (std::string error = ParseDiskValue(disk, path, readOnly); !error.empty()) return error;
    diskPaths.push_back(path);
    if (readOnly) readOnlyDisks.push_back(path);
  }
  std::vector<drives::DriveMapping> disks;
  if (std::string error = drives::DiskDriveMappings(diskPaths, false, disks); !error.empty()) return error;
  // The disks are all mapped as writable first, then those given with ro are protected by path.
  ProtectDisks(readOnlyDisks, disks);
  std::vector<drives::DriveMapping> options;
  for (const std::string& value : request.drives) {
    drives::DriveMapping mapping;
    if (std::string error = ParseDriveMapping(value, {}, mapping); !error.empty()) return error;
    options.push_back(std::move(mapping));
  }
  mappings = MergeMappings({file.drives, environment, disks, options});
  // Drive 2 is C:, counted from A: as 0.
  if (mappings.empty()) mappings.push_back(drives::DriveMapping{2, HomeDirectory(), false, {}});
  // Stored only now that every source has parsed, so a failed call leaves the programs of an
  // earlier one in place.
  ConfiguredFile().programs = file.programs;
  ConfiguredFile().programPlaces = file.programPlaces;
  cwd = !request.cwd.empty() ? request.cwd : file.cwd;
  return {};
}

const std::vector<std::pair<std::string, std::string>>& ConfiguredPrograms() { return ConfiguredFile().programs; }
const std::vector<std::string>& ConfiguredProgramPlaces() { return ConfiguredFile().programPlaces; }

}  // namespace platform
