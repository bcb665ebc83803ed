/*
 * Peeks before each take, so the line end is left for TakeLineEnd, and hands the text over only
 * when the whole line was read.
 */
#include "rt/LineReader.h"

namespace rt {

ReadStatus ReadLineFrom(CharSource& in, std::string& line) {
  int c = in.Peek();
  if (c == CharSource::kFailed) return ReadStatus::kFailed;
  if (c == CharSource::kEnd) return ReadStatus::kPastEnd;
  std::string text;
  bool fits = true;
  while ((c = in.Peek()) >= 0 && !IsLineEnd(c)) {
    if (text.size() == kLongestString) fits = false;  // the rest of the line is passed over
    if (fits) text += static_cast<char>(c);
    in.Take();
  }
  // The end of the file passes this test and closes the last line.
  if (c == CharSource::kFailed) return ReadStatus::kFailed;
  TakeLineEnd(in);
  if (!fits) return ReadStatus::kTooLong;
  line = std::move(text);
  return ReadStatus::kOk;
}

}  // namespace rt
