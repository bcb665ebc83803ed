#include "FileSearch.h"

#include <algorithm>
#include <cstring>

#include "TreeScan.h"
#include "platform/drives/ViewCache.h"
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
  MatchingDirectories(const std::string& spec, MatchList& matches) : spec_(spec), matches_(matches) {}

  bool Subdirectories(const std::string& path, std::vector<std::string>& names) override {
    // The kernel keeps every 8.3 table it has read; a search never comes back to a
    // directory it has left, so the tables of those are let go as it leaves them, and only
    // the ones on the way down to the directory read stay.
    const std::string left = DirectoryLeft(lastRead_, path);
    if (!left.empty()) kernel::ForgetViewsOf(left);
    lastRead_ = path;
    if (kernel::WalkDirectory(path, spec_, names, found_) != kernel::kOk) return false;
    for (const kernel::FindData& file : found_) matches_.Add(path, file.name, file.size, file.date, file.time);
    return true;
  }

  bool SameDirectory(const std::string& a, const std::string& b) override { return kernel::SameFile(a, b); }

 private:
  std::string spec_;
  MatchList& matches_;
  std::vector<kernel::FindData> found_;
  std::string lastRead_;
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

DriveSearch SearchDrive(int drive, const std::string& spec, MatchList& matches, SearchProgress& progress) {
  const char letter = static_cast<char>('A' + drive);
  if (!progress.Entering(std::string{letter, ':', '\\'}, matches.size())) return DriveSearch::kStopped;
  MatchingDirectories directories(spec, matches);
  Reporter reporter(progress, matches);
  const kernel::DrivesHeldOpen held;  // one request after another: the drive's root opened once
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

std::string DirectoryLeft(const std::string& last, const std::string& next) {
  constexpr std::size_t kRootLength = 3;  // "C:\"
  if (last.size() <= kRootLength) return {};
  const auto common =
      static_cast<std::size_t>(std::mismatch(last.begin(), last.end(), next.begin(), next.end()).first - last.begin());
  const bool onTheWay = common == last.size() && (common == next.size() || next[common] == '\\');
  if (onTheWay || common < kRootLength) return {};
  // The backslash of last after the names the two have in common.
  const bool nextAbove = common == next.size() && last[common] == '\\';
  const std::size_t shared = nextAbove ? common : last.rfind('\\', common - 1);
  return last.substr(0, last.find('\\', shared + 1));
}

bool ValidSpec(const std::string& spec) {
  const std::size_t dot = spec.find('.');
  const std::string name = spec.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : spec.substr(dot + 1);
  if (name.empty() || name.size() > kNameLength || extension.size() > kExtensionLength) return false;
  for (const char c : name + extension)
    if (!NameCharacter(c)) return false;
  return true;
}

}  // namespace tormelik
