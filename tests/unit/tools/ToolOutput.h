#pragma once
// Checks on what the DOS-style programs print.

#include <string>

namespace tooltest {

// True when every line of a transcript fits an 80-column screen: a longer line would be
// broken by the terminal in the middle of a word.
inline bool FitsTheScreen(const std::string& output) {
  std::size_t start = 0;
  while (start <= output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    if (end - start > 80) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace tooltest
