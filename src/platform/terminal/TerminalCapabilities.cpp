#include "platform/terminal/TerminalCapabilities.h"

#include <curses.h>
#include <term.h>

#include <array>
#include <string_view>

namespace platform {

namespace {

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

bool HasString(const char* name) {
  const char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

}  // namespace

bool NameReportsMouse(const std::string& term, bool terminfoHasMouseKey) {
  constexpr std::array<std::string_view, 6> kWithout = {"linux", "dumb", "vt", "cons", "ansi", "sun"};
  constexpr std::array<std::string_view, 16> kWith = {
      "xterm", "tmux",  "screen", "rxvt", "urxvt",  "st",   "alacritty", "kitty",
      "foot",  "wezterm", "gnome", "konsole", "vte", "putty", "mintty",  "contour"};
  for (std::string_view name : kWithout)
    if (StartsWith(term, name)) return false;
  for (std::string_view name : kWith)
    if (StartsWith(term, name)) return true;
  return terminfoHasMouseKey;
}

TerminalCapabilities QueryTerminalCapabilities(const std::string& term) {
  TerminalCapabilities caps;
  int status = 0;
  if (!term.empty() && setupterm(term.c_str(), 1, &status) == OK) {
    const int colours = tigetnum("colors");
    if (colours > 0) caps.colours = colours;
    caps.alternateScreen = HasString("smcup");
    caps.xtermMouse = NameReportsMouse(term, HasString("kmous"));
    caps.cursorShapes = HasString("Ss");
    del_curterm(cur_term);
  } else {
    caps.xtermMouse = NameReportsMouse(term, false);
  }
  caps.linuxConsole = StartsWith(term, "linux");
  caps.xtermMeta = StartsWith(term, "xterm");
  return caps;
}

}  // namespace platform
