#include "tree/TreeLine.h"

namespace tree {

namespace {

const std::string kFirstLevel = "     \xC3\xC4";  // five blanks, tee, horizontal
const std::string kTrunk = "     \xB3";          // five blanks, vertical
const std::string kCorner = "\xC0\xC4";          // corner, horizontal
constexpr int kDrawnLevels = 8;
constexpr std::size_t kCornerOffset = 8;  // the corner stands two columns before the name

}  // namespace

std::string DrawTreeLine(const std::string& path) {
  std::string line = kFirstLevel + (path.empty() ? std::string() : path.substr(1));
  for (int pass = 0; pass < kDrawnLevels; ++pass) {
    const std::size_t backslash = line.find('\\');
    if (backslash == std::string::npos) break;
    const std::size_t column = backslash + 1;  // never below 8: the prefix holds no backslash
    line = kTrunk + std::string(column - kCornerOffset, ' ') + kCorner + line.substr(column);
  }
  return line;
}

std::string StripDrive(const std::string& line) {
  const std::size_t backslash = line.find('\\');
  return backslash == std::string::npos ? line : line.substr(backslash);
}

}  // namespace tree
