/*
 * Fills a FileList from a directory search: ReadDirectory walks the matches and Append stores each
 * one, unpacking its date, time and attribute byte on the way. Entries go in after those already
 * held, so a caller wanting a fresh listing calls Reset first. Slot 0 stays empty, which is why
 * the arrays hold MaxFiles + 1 elements.
 */
#include "files/FileList.h"

#include "dos/DirectorySearch.h"
#include "dos/Temporaries.h"

namespace files {

namespace {


struct AttributeLetter {
  int bit;
  char letter;
};
// In the order of the six places.
constexpr AttributeLetter kAttributeLetters[] = {
    {0x20, 'A'}, {0x10, 'D'}, {0x02, 'H'}, {0x01, 'R'}, {0x04, 'S'}, {0x08, 'V'},
};

void Append(FileList& list, const dos::SearchArea& area) {
  const int i = ++list.FileCount;
  list.FileNames[static_cast<std::size_t>(i)] = area.name;
  FileEntryInfo& info = list.FileInfo[static_cast<std::size_t>(i)];
  info.size = static_cast<std::int32_t>(area.size);
  UnpackDateTime(area.date, area.time, info);
  info.attribute = area.attribute;
  list.FileAttrText[static_cast<std::size_t>(i)] = AttributeText(area.attribute);
  list.TotalBytes += info.size;
}

}  // namespace

// FileSpec, AnyMarked and FileAttrText are left alone, so the filter in use survives a new
// reading.
void FileList::Reset() {
  FileNames.assign(MaxFiles + 1, std::string());
  FileMarks.assign(MaxFiles + 1, std::string());
  FileInfo.assign(MaxFiles + 1, FileEntryInfo{});
  FileCount = 0;
  TotalBytes = 0;
  MarkedCount = 0;
  MarkedBytes = 0;
  TopIndex = 1;
  BottomIndex = PageSize;
  CursorRow = 1;
}

// Attribute 0x21 fills places 0 and 3 with A and R and leaves the other four blank.
std::string AttributeText(int attribute) {
  std::string text(6, ' ');
  for (std::size_t place = 0; place < 6; ++place)
    if (attribute & kAttributeLetters[place].bit) text[place] = kAttributeLetters[place].letter;
  return text;
}

void UnpackDateTime(std::uint16_t date, std::uint16_t time, FileEntryInfo& info) {
  // A year field of 45 gives 125, then 25 for 2025.
  info.year = 80 + (date >> 9);
  if (info.year > 99) info.year -= 100;
  info.month = (date >> 5) & 0x0F;
  info.day = date & 0x1F;
  info.hour = time >> 11;
  info.minute = (time >> 5) & 0x3F;
  // The five bits count two-second steps: 29 gives 58.
  info.second = (time & 0x1F) * 2;
}

void ReadDirectory(const std::string& searchSpec, const std::string& attributeMask, FileList& list, int& status) {
  if (list.FileNames.size() != MaxFiles + 1) list.Reset();
  const auto mask = static_cast<std::uint8_t>(attributeMask.empty() ? 0 : attributeMask[0]);
  // What an interrupted copy or Fix left there goes before the list is read.
  dos::RemoveModuleTemporaries(searchSpec.substr(0, searchSpec.find_last_of('\\') + 1));
  dos::SearchArea area;
  for (status = dos::FindFirstEntry(searchSpec, mask, area); status == dos::kSearchFound;
       status = dos::FindNextEntry(area)) {
    // Tested before Append, so a match beyond the 500th returns kListFull with the stored 500
    // kept.
    if (list.FileCount == MaxFiles) {
      status = kListFull;
      return;
    }
    Append(list, area);
  }
  if (status == dos::kSearchNoMoreFiles) status = 0;
}

}  // namespace files
