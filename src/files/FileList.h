#pragma once
// The FileList: one directory's files as the file list shows them, with their marks and
// totals. Parallel arrays indexed 1..FileCount (index 0 exists and is never used); the
// commands on files receive them by reference and only read them.

#include <cstdint>
#include <string>
#include <vector>

namespace files {

inline constexpr int MaxFiles = 500;
inline constexpr int PageSize = 10;

// "*" for a marked entry, "" for one that is not; nothing else is ever stored.
inline const std::string kMarked = "*";

// Size, date, time and attribute of an entry, unpacked from its directory entry.
struct FileEntryInfo {
  std::int32_t size = 0;
  int year = 0;    // 80 + years since 1980, less 100 once when above 99 (80-99, 0-99, 100-107)
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;  // even
  int attribute = 0;
};

struct FileList {
  std::vector<std::string> FileNames;    // "NAME.EXT" or "NAME", as the search gives it
  std::vector<std::string> FileMarks;    // "*" or ""
  std::vector<FileEntryInfo> FileInfo;
  // Six letters A D H R S V, a blank where the bit is clear. Kept from one reading to the
  // next: slots above FileCount may hold letters of an earlier listing (never shown).
  std::vector<std::string> FileAttrText = std::vector<std::string>(MaxFiles + 1);
  int FileCount = 0;
  // Byte counts are exact 64-bit integers, so no total is ever off by a few bytes.
  std::int64_t TotalBytes = 0;
  int MarkedCount = 0;
  std::int64_t MarkedBytes = 0;
  int AnyMarked = 0;  // recomputed from FileMarks at every redraw
  std::string FileSpec = "*.*";
  int TopIndex = 1;
  int BottomIndex = PageSize;
  int CursorRow = 1;

  // The arrays made afresh with all 501 slots empty, the counters and the paging reset.
  void Reset();
  // The entry under the cursor.
  int CurrentIndex() const { return TopIndex + CursorRow - 1; }
};

// The attribute letters of an attribute byte: "A" archive, "D" directory, "H" hidden,
// "R" read-only, "S" system, "V" volume label, each at its own place of six.
std::string AttributeText(int attribute);

// Unpacks a packed directory date and time into the entry's fields.
void UnpackDateTime(std::uint16_t date, std::uint16_t time, FileEntryInfo& info);

// The search attributes of the list: hidden and system files as well as normal ones.
inline const std::string kListAttributeMask = std::string(1, '\x06');

// Reads the entries matching the search spec (a directory, "\" and a file spec) into the
// list, in the system's order: FileNames, FileInfo, FileAttrText, FileCount, and
// TotalBytes added to. Status 0 when the list is usable; otherwise non-zero: nothing
// matches, the path does not exist, the drive cannot be read, or more than MaxFiles
// entries match (-1).
inline constexpr int kListFull = -1;
void ReadDirectory(const std::string& searchSpec, const std::string& attributeMask, FileList& list, int& status);

}  // namespace files
