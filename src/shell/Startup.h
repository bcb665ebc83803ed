#pragma once
// The module's entry: the error trap, the launch-tag check, the mouse, CONFIG.IFO and the
// colour scheme, then the main-menu loop. Answers the program's exit status.

namespace shell {

int ModuleMain();

}  // namespace shell
