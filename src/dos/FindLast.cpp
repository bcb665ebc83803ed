/*
 * Tries end positions from right to left, so the first match met is the last one in the text.
 */
#include "dos/FindLast.h"

#include "rt/UCase.h"

namespace dos {

namespace {

bool SameCharacter(char patternChar, char textChar) {
  if (patternChar == '?') return true;
  return rt::UCase(patternChar) == rt::UCase(textChar);
}

// Whether the pattern matches the text ending at the 1-based position `end`, compared from
// its last character back.
bool MatchesEndingAt(const std::string& text, const std::string& pattern, int end) {
  const int length = static_cast<int>(pattern.size());
  for (int i = length - 1, t = end - 1; i >= 0; --i, --t) {
    if (!SameCharacter(pattern[static_cast<std::size_t>(i)], text[static_cast<std::size_t>(t)])) return false;
  }
  return true;
}

}  // namespace

int FindLast(int start, const std::string& text, const std::string& pattern) {
  const int patternLength = static_cast<int>(pattern.size());
  const int textLength = static_cast<int>(text.size());
  if (patternLength == 0 || patternLength > textLength) return 0;
  int lastEnd = textLength;
  // Start 3 with a pattern of 2 allows ends up to 4. If the text is shorter than that, start is
  // ignored and the search begins at the text's end.
  if (start != -1 && start + patternLength - 1 <= textLength) lastEnd = start + patternLength - 1;
  // Stopping at the pattern's length keeps the comparison from running before the text's first
  // character.
  for (int end = lastEnd; end >= patternLength; --end) {
    if (MatchesEndingAt(text, pattern, end)) return end - patternLength + 1;
  }
  return 0;
}

}  // namespace dos
