#pragma once
// The keyboard: a poll that returns "", one character, or NUL and a scan code; a wait for
// one key; a typed line with echo and Backspace. Enter 13, Esc 27, Backspace 8.

#include <string>

namespace rt {

std::string Inkey();
std::string WaitKey();
std::string LineInput();  // echoes at the cursor, ended by Enter (not included)

}  // namespace rt
