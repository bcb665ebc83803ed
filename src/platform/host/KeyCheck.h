#pragma once
// The key and mouse check (dosutil --keys): the last key in the PC's form with its name, and
// the mouse's virtual position and buttons, on the program's own screen. Esc twice ends it.

namespace platform {

int RunKeyCheck();

}  // namespace platform
