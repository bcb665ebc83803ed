#pragma once
// The signals that could leave the terminal in a bad state. Termination (TERM, HUP, INT,
// QUIT) and crashes (SEGV, BUS, FPE, ILL, ABRT) give the terminal back and then end the
// program as the signal would have. Ctrl-Z (TSTP) gives it back and stops; on resume it is
// taken again. WINCH and CONT are noted for the back end to repaint.

namespace platform::terminal {

void InstallSignalHandlers();
void RemoveSignalHandlers();

// True once after the window changed size / the program was resumed.
bool TakeResized();
bool TakeResumed();

}  // namespace platform::terminal
