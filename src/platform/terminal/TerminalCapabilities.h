#pragma once
// What the terminal named by TERM can do, from terminfo and the name: nothing is drawn
// through curses, it only answers questions.

#include <string>

namespace platform {

struct TerminalCapabilities {
  int colours = 8;
  bool brightForegrounds = false;  // takes SGR 90-97; otherwise bright comes as bold
  bool alternateScreen = false;  // has an alternate screen to draw on and leave
  bool xtermMouse = false;       // reports the mouse in xterm fashion
  bool cursorShapes = false;     // takes CSI n SP q for block and underline cursors
  bool linuxConsole = false;     // the Linux console's own key sequences
  bool stKeys = false;           // st's own Delete and Insert
  bool xtermMeta = false;        // xterm: its key modes can be set (Meta sends Esc, modifyOtherKeys)
};

// colourTerm: the COLORTERM variable, or null when it is not set.
TerminalCapabilities QueryTerminalCapabilities(const std::string& term, const char* colourTerm = nullptr);

// Bright foregrounds (SGR 90-97) on terminals with 16 colours or more by terminfo, on every
// family known to have them whatever its terminfo says (xterm, screen, tmux, rxvt, VTE,
// konsole, kitty, foot, alacritty, st, ...), and wherever COLORTERM is set; never on the
// Linux console, nor on unknown terminals with 8 colours (there bold stands in).
bool HasBrightForegrounds(const std::string& term, int terminfoColours, const char* colourTerm);

// From the name alone: the xterm family and the multiplexers report the mouse; the Linux
// console, serial terminals and dumb ones do not. Unknown names: terminfo's mouse key.
bool NameReportsMouse(const std::string& term, bool terminfoHasMouseKey);

}  // namespace platform
