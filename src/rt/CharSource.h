#pragma once
// Bytes read one at a time from a text file, for the line and item readers. A source
// answers kEnd at the end of its data and kFailed when the device could not be read.

#include <cstddef>

namespace rt {

class CharSource {
 public:
  static constexpr int kEnd = -1;
  static constexpr int kFailed = -2;

  virtual ~CharSource() = default;
  // The next byte (0-255) without taking it, or kEnd, or kFailed.
  virtual int Peek() = 0;
  // Takes the byte Peek answered.
  virtual void Take() = 0;
};

enum class ReadStatus { kOk, kPastEnd, kFailed, kTooLong };

// The run-time's longest string: a line or item longer than this is refused (kTooLong).
inline constexpr std::size_t kLongestString = 32767;

inline bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }
inline bool IsBlank(int c) { return c == ' ' || c == '\t'; }

// Takes one line end: CR LF, LF, or a lone CR.
inline void TakeLineEnd(CharSource& in) {
  const int c = in.Peek();
  if (c == '\n') {
    in.Take();
  } else if (c == '\r') {
    in.Take();
    if (in.Peek() == '\n') in.Take();
  }
}

}  // namespace rt
