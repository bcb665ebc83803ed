#pragma once
// The finder's search of a drive: every directory, walked as the tree scanner walks it (a
// directory link back to one of its ancestors is searched but not entered, so every search
// ends), read through the kernel's 8.3 view; the files whose names match a DOS wildcard
// pattern ("*.TXT", "REPORT?.*"), with their full DOS paths, sizes, dates and times.

#include <string>

#include "MatchList.h"

namespace tormelik {

// Told of each directory before it is read; false stops the search (what was found stays).
class SearchProgress {
 public:
  virtual ~SearchProgress() = default;
  virtual bool Entering(const std::string& directory, std::size_t matches) = 0;
};

enum class DriveSearch { kSearched, kNotReady, kStopped };

// Searches drive (0 = A) and appends what matches pattern to matches.
DriveSearch SearchDrive(int drive, const std::string& pattern, MatchList& matches, SearchProgress& progress);

// Whether a pattern is a file name with wildcards: up to 8 characters, an optional "." and up
// to 3 more, of the characters a DOS name may hold, "*" and "?".
bool ValidPattern(const std::string& pattern);

}  // namespace tormelik
