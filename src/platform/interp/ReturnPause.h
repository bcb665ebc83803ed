#pragma once
// The interpreter's own stop before the module's screen comes back, so that what a program
// the user started printed (a batch job's lines, "Bad command or file name", a message of
// the program) is read rather than flashed: the prompt on the last row, then a key.

#include <string_view>

namespace platform {

inline constexpr std::string_view kReturnPrompt = "Press any key to return to the file list";

// When a command line the user started stops before the screen comes back: never, when
// it could not be started or ended with a status other than 0, or always (a batch job).
enum class ReturnPause { kNever, kOnFailure, kAlways };

// Whether a line that ended with status (-1: nothing ran) stops so.
bool PausesAfter(ReturnPause pause, int status);

// Shows the prompt on the last row and waits for a key, which it takes.
void PauseForKey();

}  // namespace platform
