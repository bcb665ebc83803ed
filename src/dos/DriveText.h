#pragma once
// Drive texts: a drive is named by the first character of a text, the rest is ignored.
// Small letters count as capitals.

#include <string>

namespace dos {

inline constexpr int kDriveLetters = 26;

// The first character as a capital's code (small letters a-z less 32); -1 for an empty text.
inline int DriveLetterCode(const std::string& text) {
  if (text.empty()) return -1;
  int code = static_cast<unsigned char>(text[0]);
  if (code >= 'a') code -= 'a' - 'A';
  return code;
}

// The drive number for selecting a drive (A = 0); -1 for an empty text.
inline int SelectNumber(const std::string& text) {
  const int code = DriveLetterCode(text);
  return code < 0 ? -1 : code - 'A';
}

// The drive number for the queries (A = 1, 0 = the current drive for an empty text).
inline int QueryNumber(const std::string& text) {
  const int code = DriveLetterCode(text);
  return code < 0 ? 0 : code - 'A' + 1;
}

// Whether a number can name a drive at all; the system rejects any other without looking.
inline bool SelectableDrive(int number) { return number >= 0 && number < kDriveLetters; }
inline bool QueryableDrive(int number) { return number >= 0 && number <= kDriveLetters; }

}  // namespace dos
