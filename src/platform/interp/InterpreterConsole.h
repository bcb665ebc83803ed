#pragma once
// The interpreter's console: what its commands print and the keys they wait for. Text goes
// into video memory at the cursor as DOS's console output writes it (TeletypeOutput.h for
// the glyphs): a carriage return goes back to the row's start, a line feed to the next
// row's start (so that host text files with bare line feeds read as they do on the host),
// a tab on to the next column of eight, a backspace one column back, a bell makes no mark.
//
// Ctrl-C or Ctrl-Break typed at one of the interpreter's own questions ends the command
// ("^C" is shown) and is noted, so that a batch job then asks whether to terminate.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kPressAnyKey = "Press any key to continue . . .";

void ConsoleWrite(std::string_view text);
void ConsoleLine(std::string_view text = {});

// "Press any key to continue . . .", a key, a new line. False when the key was a break.
bool PressAnyKey();
// Shows the question and waits for one of letters (capitals; typed in either case), which
// is shown with a new line; 0 after a break.
char AskLetter(std::string_view question, std::string_view letters);
// Shows the question and reads a line up to Enter (Backspace takes back a character);
// nothing (and false) after a break.
bool AskLine(std::string_view question, std::string& answer);

// Whether a break was typed at a question since the last call (and forgets it).
bool TakeNotedBreak();

// 1234567 as "1,234,567".
std::string GroupedNumber(std::uint64_t value);

}  // namespace platform
