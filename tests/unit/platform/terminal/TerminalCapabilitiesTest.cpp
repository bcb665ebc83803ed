// Which terminals get bright foregrounds (SGR 90-97) and which get bold for bright.

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/TerminalCapabilities.h"

namespace {

struct BrightCase {
  const char* term;
  int terminfoColours;
  const char* colourTerm;  // null: COLORTERM not set
  bool bright;
};

void PrintTo(const BrightCase& c, std::ostream* out) {
  *out << c.term << ", " << c.terminfoColours << " colours, COLORTERM " << (c.colourTerm ? c.colourTerm : "unset");
}

class BrightForegrounds : public ::testing::TestWithParam<BrightCase> {};

TEST_P(BrightForegrounds, FollowTheTerminalFamily) {
  const BrightCase& c = GetParam();
  EXPECT_EQ(platform::HasBrightForegrounds(c.term, c.terminfoColours, c.colourTerm), c.bright);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, BrightForegrounds,
    ::testing::Values(
        // Every terminal of the last decades has them, whatever its terminfo says.
        BrightCase{"xterm", 8, nullptr, true}, BrightCase{"xterm-256color", 256, nullptr, true},
        BrightCase{"xterm-kitty", 256, nullptr, true}, BrightCase{"screen", 8, nullptr, true},
        BrightCase{"screen.xterm-256color", 256, nullptr, true}, BrightCase{"tmux", 8, nullptr, true},
        BrightCase{"rxvt-unicode", 88, nullptr, true}, BrightCase{"mlterm", 8, nullptr, true},
        BrightCase{"st-256color", 256, nullptr, true}, BrightCase{"mystery", 8, "", true},
        BrightCase{"stv52", 8, nullptr, true},
        // Where they are known not to be shown: bold.
        BrightCase{"linux", 8, nullptr, false}, BrightCase{"linux-16color", 16, "truecolor", false},
        BrightCase{"vt100", 8, nullptr, false}, BrightCase{"vt220", 8, nullptr, false},
        BrightCase{"vt52", 2, nullptr, false}, BrightCase{"ansi", 8, nullptr, false},
        BrightCase{"cons25", 8, nullptr, false},
        // Unless COLORTERM is set or terminfo says 16 colours or more.
        BrightCase{"vt220", 8, "truecolor", true}, BrightCase{"ansi", 16, nullptr, true}));

struct TitleCase {
  const char* term;
  platform::TerminalHints hints;
  platform::TitleHandling title;
};

void PrintTo(const TitleCase& c, std::ostream* out) {
  *out << c.term << (c.hints.xtermVersion ? " XTERM_VERSION" : "") << (c.hints.vteVersion ? " VTE_VERSION" : "")
       << (c.hints.tmux ? " TMUX" : "");
}

class TitleHandlings : public ::testing::TestWithParam<TitleCase> {};

// The title stack only where it works, no title where the user's could not come back.
TEST_P(TitleHandlings, FollowTheTerminal) {
  const TitleCase& c = GetParam();
  EXPECT_EQ(platform::TitleHandlingFor(c.term, c.hints), c.title);
}

using platform::TitleHandling;
constexpr platform::TerminalHints kNoHints{};
constexpr platform::TerminalHints kXterm{true, false, false};
constexpr platform::TerminalHints kVte{false, true, false};
constexpr platform::TerminalHints kTmux{false, false, true};

INSTANTIATE_TEST_SUITE_P(
    Terminals, TitleHandlings,
    ::testing::Values(TitleCase{"xterm", kXterm, TitleHandling::kStack},
                      TitleCase{"xterm-256color", kVte, TitleHandling::kStack},
                      TitleCase{"xterm-kitty", kNoHints, TitleHandling::kStack},
                      TitleCase{"alacritty", kNoHints, TitleHandling::kStack},
                      TitleCase{"mlterm", kNoHints, TitleHandling::kStack},
                      TitleCase{"tmux-256color", kNoHints, TitleHandling::kStack},
                      TitleCase{"screen", kTmux, TitleHandling::kStack},
                      // xterm's name alone (konsole and others use it too): ask.
                      TitleCase{"xterm-256color", kNoHints, TitleHandling::kAsk},
                      TitleCase{"rxvt-unicode-256color", kNoHints, TitleHandling::kAsk},
                      TitleCase{"screen", kXterm, TitleHandling::kNone},
                      TitleCase{"st-256color", kNoHints, TitleHandling::kNone},
                      TitleCase{"linux", kNoHints, TitleHandling::kNone}));

}  // namespace
