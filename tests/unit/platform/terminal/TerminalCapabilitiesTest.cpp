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
        // The families known to have them, whatever their terminfo says.
        BrightCase{"xterm", 8, nullptr, true}, BrightCase{"xterm-256color", 256, nullptr, true},
        BrightCase{"xterm-kitty", 256, nullptr, true}, BrightCase{"screen", 8, nullptr, true},
        BrightCase{"screen.xterm-256color", 256, nullptr, true}, BrightCase{"tmux", 8, nullptr, true},
        BrightCase{"tmux-256color", 256, nullptr, true}, BrightCase{"rxvt", 8, nullptr, true},
        BrightCase{"rxvt-unicode", 88, nullptr, true}, BrightCase{"vte", 8, nullptr, true},
        BrightCase{"gnome", 8, nullptr, true}, BrightCase{"kitty", 8, nullptr, true},
        BrightCase{"foot", 8, nullptr, true}, BrightCase{"st-256color", 256, nullptr, true},
        // Any terminal that sets COLORTERM, and any whose terminfo says 16 colours or more.
        BrightCase{"vt220", 8, "truecolor", true}, BrightCase{"mystery", 16, nullptr, true},
        // The Linux console and unknown terminals: bold.
        BrightCase{"linux", 8, nullptr, false}, BrightCase{"linux-16color", 16, "truecolor", false},
        BrightCase{"vt100", 8, nullptr, false}, BrightCase{"ansi", 8, nullptr, false},
        BrightCase{"mystery", 8, "", false},
        // A name that only begins like a family is not of it.
        BrightCase{"stv52", 8, nullptr, false}, BrightCase{"xtermish", 8, nullptr, false}));

}  // namespace
