#pragma once
// What the terminal named by TERM can do, from terminfo and the name: nothing is drawn
// through curses, it only answers questions.

#include <string>

namespace platform {

struct TerminalCapabilities {
  int colours = 8;
  bool alternateScreen = false;  // has an alternate screen to draw on and leave
  bool xtermMouse = false;       // reports the mouse in xterm fashion
  bool cursorShapes = false;     // takes CSI n SP q for block and underline cursors
  bool linuxConsole = false;     // the Linux console's own key sequences
  bool xtermMeta = false;        // xterm: its key modes can be set (Meta sends Esc, modifyOtherKeys)
};

TerminalCapabilities QueryTerminalCapabilities(const std::string& term);

// From the name alone: the xterm family and the multiplexers report the mouse; the Linux
// console, serial terminals and dumb ones do not. Unknown names: terminfo's mouse key.
bool NameReportsMouse(const std::string& term, bool terminfoHasMouseKey);

}  // namespace platform
