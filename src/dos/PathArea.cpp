/*
 * Holds one buffer shared by all callers, so each accepted path replaces the one before and must
 * be used before the next is placed.
 */
#include "dos/PathArea.h"

#include <algorithm>

#include "dos/ServiceErrorState.h"
#include "dos/ServiceErrorMaps.h"

namespace dos {

namespace {
PathAreaBytes area{};
}  // namespace

bool PathToAsciiz(const std::string& path) {
  if (path.empty() || path.size() > kMaxPathLength || path.find('\0') != std::string::npos) {
    RecordDosError(reason::kBadPath);
    return false;
  }
  std::copy(path.begin(), path.end(), area.begin());
  area[path.size()] = '\0';
  return true;
}

std::string AsciizPath() { return std::string(area.data()); }

const PathAreaBytes& PathArea() { return area; }

}  // namespace dos
