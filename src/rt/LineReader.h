#pragma once
// Reads one line of a text file: everything up to the line end (CR LF, LF or CR), which is
// taken but not kept. A last line without a line end is a line too.

#include <string>

#include "rt/CharSource.h"

namespace rt {

// kPastEnd when nothing is left to read; line is changed only on kOk.
ReadStatus ReadLineFrom(CharSource& in, std::string& line);

}  // namespace rt
