#pragma once
// Reads one line of a text file: everything up to the line end (CR LF, LF or CR), which is
// taken but not kept. A last line without a line end is a line too. A line longer than
// kLongestString is refused (kTooLong) and passed over to its end, without being kept.

#include <string>

#include "rt/CharSource.h"

namespace rt {

// kPastEnd when nothing is left to read, kTooLong for a line too long; line is changed only on kOk.
ReadStatus ReadLineFrom(CharSource& in, std::string& line);

}  // namespace rt
