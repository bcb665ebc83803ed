#pragma once
// The terminal of a program that talks line by line, the way DOS programs do (the format
// and disk-copy programs): text out on standard output, typed lines and single keys in from
// standard input. A single key is read without waiting for Enter where the input is a
// terminal (its settings are given back at once); elsewhere one byte is read.

#include <string>
#include <string_view>

namespace platform::toolterminal {

void Write(std::string_view text);
// Clears the screen where the output is a terminal (the module clears it before it starts
// such a program; the terminal the program is handed shows what was there before).
void ClearScreen();
// A line without its end; ended is set when the input has ended.
std::string ReadLine(bool& ended);
// One key; '\0' and ended set when the input has ended. The diskette change key comes as
// kChangeKey, whether typed as Ctrl-\ or as Ctrl-F4; other keys that send a sequence come
// as Esc, the sequence consumed.
inline constexpr char kChangeKey = 0x1C;
char ReadKey(bool& ended);

}  // namespace platform::toolterminal
