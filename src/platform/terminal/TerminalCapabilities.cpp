#include "platform/terminal/TerminalCapabilities.h"

#include <curses.h>
#include <term.h>

#include <array>
#include <cctype>
#include <cstdlib>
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
  constexpr std::array<std::string_view, 5> kWithout = {"ansi", "pcansi", "cons25", "sun", "dumb"};
  if (OfFamily(term, "linux")) return false;
  if (terminfoColours >= 16) return true;
  if (colourTerm != nullptr && *colourTerm != '\0') return true;
  // vt52, vt100, vt220, ...: "vt" and a number.
  if (StartsWith(term, "vt") && term.size() > 2 && std::isdigit(static_cast<unsigned char>(term[2]))) return false;
  for (std::string_view family : kWithout)
    if (OfFamily(term, family)) return false;
  return true;
}

TitleHandling TitleHandlingFor(const std::string& term, const TerminalHints& hints) {
  // The families whose title stack works (xterm's own, VTE, tmux, kitty, alacritty, mlterm).
  constexpr std::array<std::string_view, 5> kWithStack = {"tmux", "xterm-kitty", "kitty", "alacritty", "mlterm"};
  // No stack, and a report that is not of the window's title (GNU screen answers with its
  // own window's name), or none at all (st, which complains of the question).
  constexpr std::array<std::string_view, 4> kWithout = {"linux", "screen", "st", "stterm"};
  if (hints.tmux) return TitleHandling::kStack;
  for (std::string_view family : kWithStack)
    if (OfFamily(term, family)) return TitleHandling::kStack;
  for (std::string_view family : kWithout)
    if (OfFamily(term, family)) return TitleHandling::kNone;
  if (OfFamily(term, "xterm") && (hints.xtermVersion || hints.vteVersion)) return TitleHandling::kStack;
  return TitleHandling::kAsk;
}

TerminalHints EnvironmentTerminalHints() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  TerminalHints hints;
  hints.xtermVersion = set("XTERM_VERSION");
  hints.vteVersion = set("VTE_VERSION");
  hints.tmux = set("TMUX");
  return hints;
}

TerminalCapabilities QueryTerminalCapabilities(const std::string& term, const char* colourTerm,
                                               const TerminalHints& hints) {
  TerminalCapabilities caps;
  int status = 0;
  if (!term.empty() && setupterm(term.c_str(), 1, &status) == OK) {
    const int colours = tigetnum("colors");
    if (colours > 0) caps.colours = colours;
    caps.alternateScreen = HasString("smcup");
    caps.xtermMouse = NameReportsMouse(term, HasString("kmous"));
    caps.cursorShapes = HasString("Ss");
    if (caps.cursorShapes && HasString("Se")) caps.cursorReset = tigetstr("Se");
    caps.backColourErase = tigetflag("bce") > 0;
    del_curterm(cur_term);
  } else {
    caps.xtermMouse = NameReportsMouse(term, false);
  }
  caps.linuxConsole = StartsWith(term, "linux");
  caps.stKeys = OfFamily(term, "st") || OfFamily(term, "stterm");
  caps.brightForegrounds = HasBrightForegrounds(term, caps.colours, colourTerm);
  caps.xtermMeta = StartsWith(term, "xterm");
  caps.title = TitleHandlingFor(term, hints);
  // GNU screen, once a program has asked for mouse reports, holds a lone Esc back until
  // the next byte comes (it waits to see whether a report follows): there the keyboard
  // has the terminal alone.
  if (OfFamily(term, "screen") && !hints.tmux) caps.xtermMouse = false;
  return caps;
}

}  // namespace platform
