/*
 * Packs found files into fixed records and rebuilds their full paths on request. Adding a file
 * finds or stores its directory, then writes a record with that directory's number; reading
 * follows the number back to the path. Files should come grouped by directory, since only the last
 * one stored is compared.
 */
#include "MatchList.h"

#include <cstring>

namespace tormelik {

// "C:\" and "C:" are both stored as "C:\". A directory met again after another is stored twice,
// which costs space but keeps paths right.
std::uint32_t MatchList::DirectoryOf(std::string_view directory) {
  const bool closed = !directory.empty() && directory.back() == '\\';
  const std::string_view bare = closed ? directory.substr(0, directory.size() - 1) : directory;
  if (!directoryStarts_.empty()) {
    const std::uint32_t last = static_cast<std::uint32_t>(directoryStarts_.size() - 1);
    const std::string_view known = DirectoryPath(last);
    if (known.substr(0, known.size() - 1) == bare) return last;
  }
  directoryStarts_.push_back(static_cast<std::uint32_t>(directoryPaths_.size()));
  directoryPaths_.append(bare);
  directoryPaths_.push_back('\\');
  return static_cast<std::uint32_t>(directoryStarts_.size() - 1);
}

// The view points into directoryPaths_, so storing another directory can leave it dangling.
std::string_view MatchList::DirectoryPath(std::uint32_t directory) const {
  const std::size_t begin = directoryStarts_[directory];
  const std::size_t end =
      directory + 1 < directoryStarts_.size() ? directoryStarts_[directory + 1] : directoryPaths_.size();
  return std::string_view(directoryPaths_).substr(begin, end - begin);
}

void MatchList::Add(std::string_view directory, std::string_view name, std::uint32_t size, std::uint16_t date,
                    std::uint16_t time) {
  Record record;
  record.directory = DirectoryOf(directory);
  record.size = size;
  record.date = date;
  record.time = time;
  if (!name.empty() && name.size() <= kNameField && name.find('\0') == std::string_view::npos) {
    std::memcpy(record.name.data(), name.data(), name.size());
  } else {
    // The number fills bytes 1 to 4, leaving byte 0 as the NUL that Name() tests.
    const auto aside = static_cast<std::uint32_t>(longNames_.size());
    longNames_.emplace_back(name);
    std::memcpy(record.name.data() + 1, &aside, sizeof aside);
  }
  // When count_ is 2048 the remainder is 0 again, so a second block is opened.
  if (count_ % kBlockRecords == 0) blocks_.push_back(std::make_unique<Block>());
  (*blocks_.back())[count_ % kBlockRecords] = record;
  ++count_;
}

std::string_view MatchList::Name(const Record& record) const {
  if (record.name[0] == '\0') {
    std::uint32_t aside = 0;
    std::memcpy(&aside, record.name.data() + 1, sizeof aside);
    return longNames_[aside];
  }
  const std::string_view field(record.name.data(), kNameField);
  // A 12-character name has no NUL: find gives npos and substr keeps the whole field.
  return field.substr(0, field.find('\0'));
}

std::string MatchList::Path(std::size_t index) const {
  const Record& record = At(index);
  const std::string_view directory = DirectoryPath(record.directory), name = Name(record);
  std::string path;
  path.reserve(directory.size() + name.size());
  path.append(directory).append(name);
  return path;
}

Match MatchList::operator[](std::size_t index) const {
  const Record& record = At(index);
  return {Path(index), record.size, record.date, record.time};
}

}  // namespace tormelik
