#pragma once
// The files a search found, in the order found, kept small enough for a million-file
// drive: each directory's DOS path is held once, and each file holds the number of its
// directory, its name, size, date and time in a fixed record. The records live in blocks
// of a fixed count, so the list grows without ever copying what it holds.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tormelik {

// One file found, as the screens show it.
struct Match {
  std::string path;  // "C:\DOCS\LETTER.TXT"
  std::uint32_t size = 0;
  std::uint16_t date = 0, time = 0;  // DOS packed
};

class MatchList {
 public:
  // Appends a file of directory (its DOS path, "C:\" or "C:\DOCS"; with or without the
  // trailing backslash). Files of one directory are added one after another.
  void Add(std::string_view directory, std::string_view name, std::uint32_t size, std::uint16_t date,
           std::uint16_t time);

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The file at index (< size()), its path put together from its directory's and its name.
  Match operator[](std::size_t index) const;
  std::string Path(std::size_t index) const;

 private:
  static constexpr std::size_t kNameField = 12;  // "FILENAME.EXT"
  static constexpr std::size_t kBlockRecords = 2048;
  struct Record {
    std::uint32_t directory = 0;
    std::uint32_t size = 0;
    std::uint16_t date = 0, time = 0;
    // The name, padded with NULs; one that does not fit (longer, empty or holding a NUL)
    // is kept aside, this field then starting with a NUL and holding its number.
    std::array<char, kNameField> name{};
  };
  using Block = std::array<Record, kBlockRecords>;

  const Record& At(std::size_t index) const { return (*blocks_[index / kBlockRecords])[index % kBlockRecords]; }
  std::uint32_t DirectoryOf(std::string_view directory);
  std::string_view DirectoryPath(std::uint32_t directory) const;
  std::string_view Name(const Record& record) const;

  std::vector<std::unique_ptr<Block>> blocks_;
  std::size_t count_ = 0;
  std::string directoryPaths_;                  // each ending in a backslash, one after another
  std::vector<std::uint32_t> directoryStarts_;  // where each begins in directoryPaths_
  std::vector<std::string> longNames_;
};

}  // namespace tormelik
