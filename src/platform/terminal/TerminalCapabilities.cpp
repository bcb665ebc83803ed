#include "platform/terminal/TerminalCapabilities.h"

#include <curses.h>
#include <term.h>

#include <array>
#include <string_view>

namespace platform {

namespace {

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// TERM is the family's name, or the name and a variant after '-' or '.'
// ("xterm-256color", "screen.xterm-256color", "rxvt-unicode").
bool OfFamily(const std::string& term, std::string_view family) {
  if (!StartsWith(term, family)) return false;
  return term.size() == family.size() || term[family.size()] == '-' || term[family.size()] == '.';
}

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

bool HasBrightForegrounds(const std::string& term, int terminfoColours, const char* colourTerm) {
  constexpr std::array<std::string_view, 16> kFamilies = {
      "xterm", "screen", "tmux",    "rxvt",   "vte",     "gnome",  "konsole", "kitty",
      "foot",  "alacritty", "st",  "wezterm", "mintty", "putty", "contour", "iterm2"};
  if (OfFamily(term, "linux")) return false;
  if (terminfoColours >= 16) return true;
  if (colourTerm != nullptr && *colourTerm != '\0') return true;
  for (std::string_view family : kFamilies)
    if (OfFamily(term, family)) return true;
  return false;
}

TerminalCapabilities QueryTerminalCapabilities(const std::string& term, const char* colourTerm) {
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
  caps.stKeys = OfFamily(term, "st") || OfFamily(term, "stterm");
  caps.brightForegrounds = HasBrightForegrounds(term, caps.colours, colourTerm);
  caps.xtermMeta = StartsWith(term, "xterm");
  return caps;
}

}  // namespace platform
