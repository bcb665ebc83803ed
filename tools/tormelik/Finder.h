#pragma once
// TORMELIK, the suite's file finder (Locate A File(s)): a full-screen program in the
// module's look. It asks for a file pattern with wildcards, searches every ready drive or the
// one the user picks, showing where it is and how many files it has found (Esc stops the
// search and keeps what was found), and lists the matches as full DOS paths with their
// sizes and dates, a page at a time. Esc goes back to the module. Like the module, it runs
// only when its command line is the suite's launch tag.

#include <string>
#include <vector>

#include "FileSearch.h"

namespace tormelik {

int FinderMain();

// What a search of some drives found.
struct SearchOutcome {
  MatchList matches;
  std::vector<int> notReady;  // drives skipped (0 = A)
  bool stopped = false;       // Esc ended it
};

// Searches the drives in turn on the search screen.
SearchOutcome SearchDrives(const std::string& pattern, const std::vector<int>& drives);

// The line of a match on the list: path (cut in the middle when too long), size, date.
std::string MatchLine(const Match& match);

}  // namespace tormelik
