#pragma once
// The module's entry: the error trap, the launch-tag check, the mouse, CONFIG.IFO and the
// colour scheme, then the main-menu loop. Answers the program's exit status.

namespace shell {

int ModuleMain();

// Reads the four items of CONFIG.IFO from the current directory into HomeDrive, HomeDir,
// ScreenMode (the fourth is discarded) and sets HomePath. Items that cannot be read stay
// empty; every failure goes to the error trap.
void ReadConfiguration();

}  // namespace shell
