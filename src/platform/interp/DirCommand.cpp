// DIR, as DOS 6.22 lists a directory:
//
//    Volume in drive C has no label
//    Directory of C:\DOCS
//
//   .            <DIR>         12-21-26   4:57p
//   README   TXT         1,234 12-21-26   4:57p
//           1 file(s)          1,234 bytes
//                          1,457,664 bytes free
//
// /W wide (five names a row, [DIR] for a directory), /P a pause each screen, /A all entries
// or /A:attrs (D H S R A, "-" before one for its absence), /O order (N E S D G, "-" to
// reverse; /O alone is /OGN), /S every subdirectory too, /B bare names (full paths with
// /S), /L lower case. Without /A, hidden and system entries are not listed. A name without
// an extension lists NAME.*; a directory lists its entries.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/interp/CommandArguments.h"
#include "platform/interp/CommandSet.h"
#include "platform/interp/DosMessages.h"
#include "platform/interp/DosPaths.h"
#include "platform/interp/InterpreterConsole.h"
#include "platform/interp/VolumeLines.h"
#include "platform/kernel/DosKernel.h"
#include "platform/kernel/Wildcard.h"
#include "platform/pc/TeletypeOutput.h"
#include "platform/pc/VideoMemory.h"

namespace platform {

namespace {

// These texts carry their own leading blanks, so the callers join them straight onto padded
// numbers and directory names.
constexpr std::string_view kDirectoryOf = " Directory of ";
constexpr std::string_view kDirMark = "<DIR>";
constexpr std::string_view kFilesText = " file(s)";
constexpr std::string_view kBytesText = " bytes";
constexpr std::string_view kBytesFree = " bytes free";
constexpr std::string_view kTotalListed = "     Total files listed:";
constexpr std::string_view kContinuing = "(continuing ";
constexpr std::string_view kAllFiles = "*.*";
// The letters SwitchesAllowed lets through. A new switch needs its letter here as well as a case
// in ReadOptions.
constexpr std::string_view kAllowedSwitches = "WPASBOL";
// An entry line is 8 + 1 + 3 columns of name, then these 14 for either the size or the directory
// mark, which keeps the dates in one column.
constexpr std::size_t kSizeWidth = 14;
constexpr std::size_t kCountWidth = 9;
constexpr std::size_t kTotalWidth = 15;
// Five names of 16 columns fill an 80-column row. A full 8.3 name in brackets takes 14, so
// neighbours stay at least two blanks apart.
constexpr std::size_t kWideColumn = 16;
constexpr int kWideColumns = 5;
// Lines on a screen before /P waits (the screen less the question's row and one more).
constexpr int kPageLines = kScreenRows - 2;
// DOS's longest path: /S goes no deeper.
constexpr std::size_t kMaxPathLength = 66;

// The mask widens what the kernel's search returns; required and forbidden then narrow it in
// Wanted. The defaults ask for directories beside ordinary files and put no condition on any bit.
struct AttributeFilter {
  std::uint8_t mask = kernel::kAttrDirectory;  // the search's
  std::uint8_t required = 0;
  std::uint8_t forbidden = 0;
};

struct DirOptions {
  bool wide = false, pause = false, subdirectories = false, bare = false, lower = false;
  AttributeFilter filter;
  std::string order;  // the /O letters, "-" before a reversed one; empty: directory order
};

// Text that is already wide enough comes back whole, so a long name pushes the later columns along
// instead of being cut.
std::string PadRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string PadLeft(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Answers 0 for a letter that is no attribute, which ReadAttributeSwitch takes as an invalid
// switch.
std::uint8_t AttributeBit(char letter) {
  switch (letter) {
    case 'D': return kernel::kAttrDirectory;
    case 'H': return kernel::kAttrHidden;
    case 'S': return kernel::kAttrSystem;
    case 'R': return kernel::kAttrReadOnly;
    case 'A': return kernel::kAttrArchive;
    default: return 0;
  }
}

// The letters after a switch's own letter, without a ":" ("A:HS" -> "HS").
std::string SwitchValue(const std::string& given) {
  std::string value = given.substr(1);
  if (!value.empty() && value.front() == ':') value.erase(0, 1);
  return value;
}

// Starts from a fresh filter, so the last /A on the line counts. The mask takes in hidden and
// system entries from the start, because a bit the search leaves out could not be picked
// afterwards. "A" alone requires nothing and lists everything found; "A:D-H" gives required =
// directory and forbidden = hidden.
bool ReadAttributeSwitch(const std::string& given, AttributeFilter& filter) {
  filter = {static_cast<std::uint8_t>(kernel::kAttrDirectory | kernel::kAttrHidden | kernel::kAttrSystem), 0, 0};
  bool absent = false;
  for (const char c : SwitchValue(given)) {
    if (c == '-') {
      absent = true;
      continue;
    }
    const std::uint8_t bit = AttributeBit(c);
    if (bit == 0) return false;
    (absent ? filter.forbidden : filter.required) |= bit;
    // A "-" holds for one letter only: in "-HS" hidden is forbidden but system is required.
    absent = false;
  }
  return true;
}

// Only the letters are checked here; Before reads them later, from left to right, as first key,
// second key and so on. A later /O replaces an earlier one.
bool ReadOrderSwitch(const std::string& given, std::string& order) {
  order = SwitchValue(given);
  if (order.empty()) order = "GN";
  for (const char c : order) {
    if (c != '-' && std::string_view("NESDG").find(c) == std::string_view::npos) return false;
  }
  return true;
}

bool ReadOptions(const CommandArguments& arguments, DirOptions& options) {
  if (!SwitchesAllowed(arguments, kAllowedSwitches)) return false;
  for (const std::string& given : arguments.switches) {
    if (given.front() == '-') continue;  // "/-W": the default, no wide listing
    bool valid = true;
    switch (given.front()) {
      case 'W': options.wide = true; break;
      case 'P': options.pause = true; break;
      case 'S': options.subdirectories = true; break;
      case 'B': options.bare = true; break;
      case 'L': options.lower = true; break;
      case 'A': valid = ReadAttributeSwitch(given, options.filter); break;
      case 'O': valid = ReadOrderSwitch(given, options.order); break;
      default: break;
    }
    // A bad letter inside /A or /O is reported here with the whole switch, so the caller has only
    // to pass the failure on.
    if (!valid) {
      TeletypeWriteLine(std::string(kInvalidSwitch) + "/" + given);
      return false;
    }
  }
  return true;
}

// Every required bit must be set and no forbidden one. With "/A:D-H" a plain directory passes,
// while a hidden directory and a file do not.
bool Wanted(const kernel::FindData& entry, const AttributeFilter& filter) {
  return (entry.attributes & filter.required) == filter.required && (entry.attributes & filter.forbidden) == 0;
}

bool IsDirectoryEntry(const kernel::FindData& entry) { return (entry.attributes & kernel::kAttrDirectory) != 0; }

bool IsDotEntry(const kernel::FindData& entry) { return entry.name == "." || entry.name == ".."; }

// The name's two parts as the listing shows them.
std::string BaseName(const std::string& name) {
  // The dot entries go first because cutting at the first dot would leave them an empty base name.
  if (name == "." || name == "..") return name;
  return name.substr(0, name.find('.'));
}
std::string ExtensionOf(const std::string& name) {
  if (name == "." || name == "..") return {};
  const std::size_t dot = name.find('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string TwoDigits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) + static_cast<char>('0' + value % 10);
}

// "12-21-26" and " 4:57p" of a DOS date and time.
std::string DateText(std::uint16_t date) {
  // The DOS date holds the day in bits 0-4, the month in bits 5-8 and the years since 1980 above
  // them. 23957 is 46, 12 and 21, so it shows as "12-21-26".
  return TwoDigits((date >> 5) & 0x0F) + "-" + TwoDigits(date & 0x1F) + "-" + TwoDigits((1980 + (date >> 9)) % 100);
}
std::string TimeText(std::uint16_t time) {
  // The hour sits in bits 11-15 and the minute in bits 5-10; the seconds below are not shown.
  // 34592 gives hour 16 and minute 57, so " 4:57p". Hours 0 and 12 both show as 12, told apart by
  // "a" and "p".
  const int hour24 = time >> 11;
  const int hour = hour24 % 12 == 0 ? 12 : hour24 % 12;
  return PadLeft(std::to_string(hour), 2) + ":" + TwoDigits((time >> 5) & 0x3F) + (hour24 < 12 ? "a" : "p");
}

// The ordering for the sort: the first key on which the entries differ decides. Entries equal on
// all keys answer false both ways, as std::stable_sort requires, and so keep the order the search
// found them in.
bool Before(const kernel::FindData& a, const kernel::FindData& b, const std::string& order) {
  bool reversed = false;
  for (const char key : order) {
    if (key == '-') {
      reversed = true;
      continue;
    }
    int sign = 0;
    auto compare = [&](const auto& x, const auto& y) { sign = x < y ? -1 : (y < x ? 1 : 0); };
    switch (key) {
      case 'N': compare(BaseName(a.name), BaseName(b.name)); break;
      case 'E': compare(ExtensionOf(a.name), ExtensionOf(b.name)); break;
      case 'S': compare(a.size, b.size); break;
      // Date above time makes one number that grows with the moment. The widening to 32 bits comes
      // before the shift so that the date's top bit does not land in the sign of an int.
      case 'D': compare((std::uint32_t{a.date} << 16) | a.time, (std::uint32_t{b.date} << 16) | b.time); break;
      // The flags are negated because false sorts before true: a directory gives false and so
      // comes first.
      case 'G': compare(!IsDirectoryEntry(a), !IsDirectoryEntry(b)); break;
      default: break;
    }
    // Reversing the sign and not the final answer leaves a tie at 0, so the next key still gets
    // its turn.
    if (reversed) sign = -sign;
    reversed = false;
    if (sign != 0) return sign < 0;
  }
  return false;
}

// 64-bit sums, since the files of a whole /S tree can pass what 32 bits hold.
struct Totals {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

// One run of DIR. List walks the directories, ListOne prints each, and the listing's text goes out
// through Line, which keeps the count for /P. A false from Line means the user broke off; the
// callers hand it up at once, so nothing more is printed. The options are held by reference and
// must outlive the object. Drive 0 is A.
class DirListing {
 public:
  DirListing(const DirOptions& options, int drive) : options_(options), drive_(drive) {}

  // Lists one directory (and with /S those below it); false when a break stopped it.
  bool List(const std::string& directory, const std::string& pattern) {
    // A directory is printed before those below it. One without a match still answers true, so the
    // walk goes on into its subdirectories.
    if (!ListOne(directory, pattern)) return false;
    if (!options_.subdirectories || directory.size() >= kMaxPathLength) return true;
    // The names are collected in full before the first descent, so one directory's search has
    // ended when the next begins.
    for (const std::string& name : Subdirectories(directory)) {
      if (!List(JoinDosPath(directory, name), pattern)) return false;
    }
    return true;
  }

  const Totals& totals() const { return totals_; }
  // Lines another part wrote, for the pause of /P.
  void Counted(int lines) { linesOnScreen_ += lines; }
  int directoriesListed() const { return directoriesListed_; }

  // Writes one line, waiting first when the page is full. The wait comes before a line and not
  // after one, so a listing that just fills the page ends without a question.
  bool Line(std::string_view text = {}) {
    if (options_.pause && linesOnScreen_ >= kPageLines) {
      if (!PressAnyKey()) return false;
      // These two lines go straight to the screen, as calling Line here would find the page still
      // full and ask again. They are counted by starting the new page at 2.
      TeletypeWriteLine({});
      TeletypeWriteLine(std::string(kContinuing) + current_ + ")");
      linesOnScreen_ = 2;
    }
    TeletypeWriteLine(text);
    ++linesOnScreen_;
    return true;
  }

  bool TotalsLine(const Totals& totals) {
    return Line(PadLeft(GroupedNumber(totals.files), kCountWidth) + std::string(kFilesText) +
                PadLeft(GroupedNumber(totals.bytes), kTotalWidth) + std::string(kBytesText));
  }

  // The blanks stand in for the file count, 9 + 8 columns, so the free bytes end under the byte
  // total of the line above. When the disk figures cannot be had, the line shows 0.
  bool FreeLine() {
    kernel::DiskFigures figures;
    std::uint64_t free = 0;
    if (kernel::GetDiskFigures(drive_ + 1, figures)) {
      // Widened first so the product is worked out in 64 bits. 2,847 free clusters of one 512-byte
      // sector give 1,457,664.
      free = std::uint64_t{figures.freeClusters} * figures.sectorsPerCluster * figures.bytesPerSector;
    }
    return Line(std::string(kCountWidth + kFilesText.size(), ' ') + PadLeft(GroupedNumber(free), kTotalWidth) +
                std::string(kBytesFree));
  }

 private:
  // Collects one directory's matches, filtered and sorted. Any code but kOk ends the search, so a
  // search that fails looks the same as one that finds nothing more.
  std::vector<kernel::FindData> Entries(const std::string& directory, const std::string& pattern) const {
    std::vector<kernel::FindData> entries;
    kernel::FindData found;
    const std::string search = JoinDosPath(directory, pattern);
    for (int code = kernel::FindFirst(search, options_.filter.mask, found); code == kernel::kOk;
         code = kernel::FindNext(found)) {
      if (Wanted(found, options_.filter) && !(options_.bare && IsDotEntry(found))) entries.push_back(found);
    }
    if (!options_.order.empty()) {
      std::stable_sort(entries.begin(), entries.end(),
                       [&](const auto& a, const auto& b) { return Before(a, b, options_.order); });
    }
    return entries;
  }

  // Uses its own mask and pattern, not the user's: "DIR *.TXT /S" must also go down into
  // directories whose names do not match, and into hidden ones.
  std::vector<std::string> Subdirectories(const std::string& directory) const {
    std::vector<std::string> names;
    kernel::FindData found;
    const std::uint8_t mask = kernel::kAttrDirectory | kernel::kAttrHidden | kernel::kAttrSystem;
    for (int code = kernel::FindFirst(JoinDosPath(directory, kAllFiles), mask, found); code == kernel::kOk;
         code = kernel::FindNext(found)) {
      // Following "." or ".." would lead back to this directory or its parent instead of down.
      if (IsDirectoryEntry(found) && !IsDotEntry(found)) names.push_back(found.name);
    }
    return names;
  }

  std::string Shown(std::string text) const { return options_.lower ? LowerCase(std::move(text)) : text; }

  std::string EntryLine(const kernel::FindData& entry) const {
    std::string line = PadRight(Shown(BaseName(entry.name)), 8) + " " + PadRight(Shown(ExtensionOf(entry.name)), 3);
    if (IsDirectoryEntry(entry)) {
      // The mark stands at the left of the size field while sizes stand at its right; both fill
      // the 14 columns.
      line += PadRight(" " + std::string(kDirMark), kSizeWidth);
    } else {
      line += PadLeft(GroupedNumber(entry.size), kSizeWidth);
    }
    return line + " " + DateText(entry.date) + "  " + TimeText(entry.time);
  }

  std::string WideName(const kernel::FindData& entry) const {
    const std::string name = Shown(entry.name);
    return IsDirectoryEntry(entry) ? "[" + name + "]" : name;
  }

  // Prints one directory and adds it to the totals. Without a match it prints nothing and is not
  // counted, which is how RunDir can tell that the whole run found no file.
  bool ListOne(const std::string& directory, const std::string& pattern) {
    // Set before anything is printed, because Line names this directory after a pause.
    current_ = directory;
    const std::vector<kernel::FindData> entries = Entries(directory, pattern);
    if (entries.empty()) return true;
    ++directoriesListed_;
    Totals here;
    for (const kernel::FindData& entry : entries) {
      if (IsDirectoryEntry(entry)) continue;
      ++here.files;
      here.bytes += entry.size;
    }
    totals_.files += here.files;
    totals_.bytes += here.bytes;
    if (options_.bare) return ListBare(directory, entries);
    // With /S each directory gets its own heading; otherwise RunDir has already printed the only
    // one.
    if (options_.subdirectories && !(Line() && Line(std::string(kDirectoryOf) + directory) && Line())) return false;
    return (options_.wide ? ListWide(entries) : ListLong(entries)) && TotalsLine(here);
  }

  bool ListLong(const std::vector<kernel::FindData>& entries) {
    for (const kernel::FindData& entry : entries) {
      if (!Line(EntryLine(entry))) return false;
    }
    return true;
  }

  // Gathers names into a row and writes it at the fifth. Seven entries make a row of five and a
  // row of two; with exactly five, the row is empty at the end and no blank line follows.
  bool ListWide(const std::vector<kernel::FindData>& entries) {
    std::string row;
    int inRow = 0;
    for (const kernel::FindData& entry : entries) {
      row += PadRight(WideName(entry), kWideColumn);
      if (++inRow < kWideColumns) continue;
      // A full row is padded to 80 characters; without the trim it would reach the screen's edge
      // and could wrap.
      if (!Line(TrimTrailing(row))) return false;
      row.clear();
      inRow = 0;
    }
    return row.empty() || Line(TrimTrailing(row));
  }

  bool ListBare(const std::string& directory, const std::vector<kernel::FindData>& entries) {
    for (const kernel::FindData& entry : entries) {
      const std::string name = Shown(entry.name);
      if (!Line(options_.subdirectories ? JoinDosPath(Shown(directory), name) : name)) return false;
    }
    return true;
  }

  static std::string TrimTrailing(std::string text) {
    const std::size_t end = text.find_last_not_of(' ');
    text.resize(end == std::string::npos ? 0 : end + 1);
    return text;
  }

  const DirOptions& options_;
  int drive_;
  Totals totals_;
  // Counts only directories that had a matching entry.
  int directoriesListed_ = 0;
  int linesOnScreen_ = 0;
  std::string current_;
};

// The directory and the pattern a DIR argument names.
bool WhatToList(const std::string& spec, std::string& directory, std::string& pattern) {
  std::string typedDirectory = spec;
  pattern = std::string(kAllFiles);
  const bool driveOnly = spec.size() == 2 && spec[1] == ':';
  // Only a name with wildcards, or one that is no directory, is split: "C:\DOCS\*.TXT" becomes
  // "C:\DOCS\" and "*.TXT". An existing directory, a bare drive or no argument keeps the *.*
  // pattern.
  if (!spec.empty() && !driveOnly && (kernel::HasWildcards(spec) || !IsDirectory(spec))) {
    const SplitPath split = SplitLastPart(spec);
    typedDirectory = split.directory;
    pattern = split.name.empty() ? std::string(kAllFiles) : split.name;
    // This comes before the test for a missing dot: ".TXT" becomes "*.TXT" and is then left alone,
    // while "README" becomes "README.*".
    if (pattern.front() == '.') pattern.insert(0, "*");
    if (pattern.find('.') == std::string::npos) pattern += ".*";
  }
  if (typedDirectory.empty()) typedDirectory = ".";
  // Drops a closing separator, but not from "\" or "C:\": there it means the root, and "C:" alone
  // would mean the drive's current directory.
  if (typedDirectory.size() > 1 && (typedDirectory.back() == '\\' || typedDirectory.back() == '/') &&
      typedDirectory[typedDirectory.size() - 2] != ':') {
    typedDirectory.pop_back();
  }
  return FullDosPath(typedDirectory, directory);
}

}  // namespace

// Reads the switches and the one argument, prints the heading, lets DirListing walk, then closes
// with the totals. /B leaves out heading and totals. Messages are written where the failure is
// found, so a plain kCommandFailed here adds none.
int RunDir(std::string_view tail) {
  const CommandArguments arguments = ParseArguments(tail);
  DirOptions options;
  if (!ReadOptions(arguments, options)) return kCommandFailed;
  if (arguments.words.size() > 1) return FailWith(std::string(kTooManyParametersDash) + arguments.words[1]);
  std::string directory, pattern;
  if (!WhatToList(arguments.words.empty() ? std::string() : arguments.words[0], directory, pattern)) {
    return FailWith(kInvalidDriveText);
  }
  // FullDosPath starts its result with a capital drive letter, so this is 0 for A.
  const int drive = directory[0] - 'A';
  DirListing listing(options, drive);
  if (!options.bare) {
    int volumeLines = 0;
    // ShowVolumeLines writes past Line, so its lines are added by hand to keep the /P page length
    // right.
    if (!listing.Line() || !ShowVolumeLines(drive, volumeLines)) return kCommandFailed;
    listing.Counted(volumeLines);
    if (!options.subdirectories && !(listing.Line(std::string(kDirectoryOf) + directory) && listing.Line())) {
      return kCommandFailed;
    }
  }
  if (!listing.List(directory, pattern)) return kCommandFailed;
  if (listing.directoriesListed() == 0) return FailWith(kFileNotFound);
  if (options.bare) return 0;
  if (options.subdirectories &&
      !(listing.Line() && listing.Line(kTotalListed) && listing.TotalsLine(listing.totals()))) {
    return kCommandFailed;
  }
  return listing.FreeLine() ? 0 : kCommandFailed;
}

}  // namespace platform
