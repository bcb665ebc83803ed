#pragma once
// What the terminal named by TERM can do, from terminfo and the name: nothing is drawn
// through curses, it only answers questions.

#include <string>

namespace platform {

// How the window's title is given back (TerminalModes.h): on the title stack, where the
// terminal is known to have one; by setting again the title the terminal reports, where it
// answers the question (CSI 21 t); or not at all, no title being set.
enum class TitleHandling { kNone, kStack, kAsk };

// What the environment says about the terminal beyond TERM: variables its own emulator sets.
struct TerminalHints {
  bool xtermVersion = false;  // XTERM_VERSION: xterm itself
  bool vteVersion = false;    // VTE_VERSION: a VTE terminal (GNOME's, sakura, lxterminal, ...)
  bool tmux = false;          // TMUX: inside tmux
};

struct TerminalCapabilities {
  int colours = 8;
  bool brightForegrounds = false;  // takes SGR 90-97; otherwise bright comes as bold
  bool alternateScreen = false;  // has an alternate screen to draw on and leave
  bool xtermMouse = false;       // reports the mouse in xterm fashion
  bool cursorShapes = false;     // takes CSI n SP q for block and underline cursors
  bool linuxConsole = false;     // the Linux console's own key sequences
  bool stKeys = false;           // st's own Delete and Insert
  bool backColourErase = true;   // erases in the background colour set (terminfo bce)
  std::string cursorReset;       // terminfo Se: the terminal's own cursor style back
  TitleHandling title = TitleHandling::kAsk;
  bool xtermMeta = false;        // xterm: its key modes can be set (Meta sends Esc, modifyOtherKeys)
};

// colourTerm: the COLORTERM variable, or null when it is not set.
TerminalCapabilities QueryTerminalCapabilities(const std::string& term, const char* colourTerm = nullptr,
                                               const TerminalHints& hints = {});

// The hints of this process's environment.
TerminalHints EnvironmentTerminalHints();

// Bright foregrounds (SGR 90-97) everywhere but where the terminal is known not to show
// them: the Linux console, the DEC terminals (vt100, vt220, ...), ANSI.SYS-like and other
// consoles with 8 colours (ansi, pcansi, cons25, sun); there bold stands in, unless
// COLORTERM is set or terminfo says 16 colours or more (never on the Linux console).
bool HasBrightForegrounds(const std::string& term, int terminfoColours, const char* colourTerm);

TitleHandling TitleHandlingFor(const std::string& term, const TerminalHints& hints);

// From the name alone: the xterm family and the multiplexers report the mouse; the Linux
// console, serial terminals and dumb ones do not. Unknown names: terminfo's mouse key.
bool NameReportsMouse(const std::string& term, bool terminfoHasMouseKey);

}  // namespace platform
