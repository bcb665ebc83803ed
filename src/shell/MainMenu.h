#pragma once
// The main-menu loop: backdrop, the menu of the six utilities, the chosen one run to its
// end, and again, until Esc closes every file and ends the module.

namespace shell {

void MainMenuLoop();

}  // namespace shell
