/*
 * Checks the two texts made from a PC key, its code and its readable name, and which terminal
 * names count as reporting the mouse. A key is a character and a scan code; when the character is
 * 0, the scan code identifies the key.
 */
#include <gtest/gtest.h>

#include "platform/pc/KeyNames.h"
#include "platform/terminal/TerminalCapabilities.h"

using platform::PcKey;

namespace {

TEST(KeyNames, PcFormAndName) {
  // Codes 8, 13 and 27 take their key's name, while others below 32 become Ctrl plus a letter: 1
  // is Ctrl-A, 10 is Ctrl-J. An unknown scan code such as 200 is named "?" but still has its code
  // text.
  const struct {
    PcKey key;
    const char* code;
    const char* name;
  } kKeys[] = {
      {{97, 0}, "ASCII 97", "a"},        {{13, 0}, "ASCII 13", "Enter"},
      {{27, 0}, "ASCII 27", "Esc"},      {{8, 0}, "ASCII 8", "Backspace"},
      {{1, 0}, "ASCII 1", "Ctrl-A"},     {{32, 0}, "ASCII 32", "Space"},
      {{0, 72}, "0, scan 72", "Up"},     {{0, 46}, "0, scan 46", "Alt-C"},
      {{0, 19}, "0, scan 19", "Alt-R"},  {{0, 59}, "0, scan 59", "F1"},
      {{0, 68}, "0, scan 68", "F10"},    {{0, 133}, "0, scan 133", "F11"},
      {{0, 84}, "0, scan 84", "Shift-F1"}, {{0, 103}, "0, scan 103", "Ctrl-F10"},
      {{0, 140}, "0, scan 140", "Alt-F12"}, {{0, 120}, "0, scan 120", "Alt-1"},
      {{0, 15}, "0, scan 15", "Shift-Tab"}, {{0, 141}, "0, scan 141", "Ctrl-Up"},
      {{127, 0}, "ASCII 127", "Ctrl-Backspace"}, {{10, 0}, "ASCII 10", "Ctrl-J"},
      {{0, 200}, "0, scan 200", "?"},
  };
  for (const auto& k : kKeys) {
    EXPECT_EQ(platform::PcKeyCode(k.key), k.code);
    EXPECT_EQ(platform::PcKeyName(k.key), k.name) << k.code;
  }
}

// The flag decides only for a name that is not recognised, such as "someterm"; "linux" stays false
// even with it set.
TEST(TerminalCapabilities, WhichTerminalsReportTheMouse) {
  EXPECT_TRUE(platform::NameReportsMouse("xterm-256color", false));
  EXPECT_TRUE(platform::NameReportsMouse("tmux-256color", false));
  EXPECT_TRUE(platform::NameReportsMouse("screen", false));
  EXPECT_TRUE(platform::NameReportsMouse("rxvt-unicode-256color", false));
  EXPECT_FALSE(platform::NameReportsMouse("linux", true));
  EXPECT_FALSE(platform::NameReportsMouse("vt100", false));
  EXPECT_TRUE(platform::NameReportsMouse("someterm", true));
  EXPECT_FALSE(platform::NameReportsMouse("someterm", false));
}

}  // namespace
