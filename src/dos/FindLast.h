#pragma once
// Finding the last occurrence of a pattern in a text.

#include <string>

namespace dos {

// The 1-based position where the last match of the pattern begins, 0 when there is none.
// With start other than -1 the match must begin at or before start (when the pattern fits
// there). "?" in the pattern matches any character; letters compare without regard to
// case, other characters exactly. An empty pattern matches nowhere.
int FindLast(int start, const std::string& text, const std::string& pattern);

}  // namespace dos
