#pragma once
// Text files by channel number. Lines end with CR LF when written; CR LF, LF or CR when read;
// a Ctrl-Z ends the data of a file read.
// Every failure raises a run-time error (RunTimeErrors.h) and returns false.

#include <string>
#include <string_view>

namespace rt {

enum class FileMode { kInput, kOutput, kAppend };

bool OpenText(int channel, const std::string& path, FileMode mode);
bool ReadLine(int channel, std::string& line);
// The next item: ends at a comma or the line's end; leading blanks skipped; an item that
// begins with a double quote runs to the closing quote.
bool ReadItem(int channel, std::string& item);
bool WriteLine(int channel, std::string_view text);
bool AtEnd(int channel);
void CloseText(int channel);
void CloseAllText();

}  // namespace rt
