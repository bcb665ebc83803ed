#pragma once
// The keyboard: a poll that returns "", one character, or NUL and a scan code; a wait for
// one key; a typed line with echo and Backspace. Enter 13, Esc 27, Backspace 8. Inside a
// run-time error's report, a request to end the program ends every one of them
// (rt/RunTimeErrors.h).

#include <string>

namespace rt {

std::string Inkey();
// The same poll made between two pieces of work (a copy run's Esc check between files):
// it counts as work done, so it never waits the way an idle screen's polls come to.
std::string InkeyBetweenWork();
std::string WaitKey();
// A typed line: echoed from the position in the current colour with the cursor shown,
// Backspace takes back the last character, Enter (not included) ends it and the line.
// Other control keys and extended keys are ignored.
std::string LineInput();

}  // namespace rt
