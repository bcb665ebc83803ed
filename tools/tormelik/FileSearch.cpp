#include "FileSearch.h"

#include <cstring>

#include "TreeScan.h"
#include "platform/kernel/DosKernel.h"

namespace tormelik {

namespace {

namespace kernel = platform::kernel;

constexpr std::size_t kNameLength = 8, kExtensionLength = 3;
constexpr const char* kNameCharacters = "!#$%&'()-@^_`{}~*?";

// One listing per directory gives both what the walk needs (the subdirectories) and what
// the search looks for (the matching files).
class MatchingDirectories final : public brisanot::DirectorySource {
 public:
  MatchingDirectories(const std::string& pattern, MatchList& matches) : pattern_(pattern), matches_(matches) {}

  bool Subdirectories(const std::string& path, std::vector<std::string>& names) override {
    if (kernel::WalkDirectory(path, pattern_, names, found_) != kernel::kOk) return false;
    for (const kernel::FindData& file : found_) matches_.Add(path, file.name, file.size, file.date, file.time);
    return true;
  }

  bool SameDirectory(const std::string& a, const std::string& b) override { return kernel::SameFile(a, b); }

 private:
  std::string pattern_;
  MatchList& matches_;
  std::vector<kernel::FindData> found_;
};

class Reporter final : public brisanot::LineSink, public brisanot::ScanStart {
 public:
  Reporter(SearchProgress& progress, const MatchList& matches) : progress_(progress), matches_(matches) {}
  bool WriteLine(std::string_view directory) override {
    return progress_.Entering(std::string(directory), matches_.size());
  }
  bool RootRead() override { return true; }

 private:
  SearchProgress& progress_;
  const MatchList& matches_;
};

bool NameCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u >= 128 ||
         std::strchr(kNameCharacters, c) != nullptr;
}

}  // namespace

DriveSearch SearchDrive(int drive, const std::string& pattern, MatchList& matches, SearchProgress& progress) {
  const char letter = static_cast<char>('A' + drive);
  if (!progress.Entering(std::string{letter, ':', '\\'}, matches.size())) return DriveSearch::kStopped;
  MatchingDirectories directories(pattern, matches);
  Reporter reporter(progress, matches);
  const kernel::DrivesHeldOpen held;  // one request after another: the drive's root opened once
  // A search never comes back to a directory it has left: only the 8.3 tables of the
  // directory read and of those above it are kept, however large the drive.
  const kernel::WalkKeepsItsPathOnly pathOnly;
  switch (brisanot::ScanTree(directories, letter, reporter, reporter)) {
    case brisanot::ScanOutcome::kDone:
      return DriveSearch::kSearched;
    case brisanot::ScanOutcome::kRootUnreadable:
      return DriveSearch::kNotReady;
    case brisanot::ScanOutcome::kWriteFailed:
      break;
  }
  return DriveSearch::kStopped;
}

bool ValidPattern(const std::string& pattern) {
  const std::size_t dot = pattern.find('.');
  const std::string name = pattern.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : pattern.substr(dot + 1);
  if (name.empty() || name.size() > kNameLength || extension.size() > kExtensionLength) return false;
  for (const char c : name + extension)
    if (!NameCharacter(c)) return false;
  return true;
}

}  // namespace tormelik
