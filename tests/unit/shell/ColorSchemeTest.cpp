/*
 * Checks how the screen mode text picks one of two 16-slot colour schemes, and that the named
 * colours follow the slots. Each test sets the global mode, runs the selection, compares the
 * global results and clears the mode again for later tests.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ui/ColorSchemeSelect.h"
#include "ui/ColorScheme.h"
#include "ui/Configuration.h"

namespace {

// Entry 0 is slot 1: the scheme counts its slots from 1, hence the `slot - 1` below.
constexpr std::array<int, 16> kColour = {31, 30, 15, 14, 13, 4, 12, 11, 10, 9, 6, 1, 3, 5, 31, 14};
constexpr std::array<int, 16> kMono = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 23, 0};

struct Mode {
  const char* screenMode;
  bool mono;
};

TEST(SelectColorScheme, OnlyBAndWItselfSelectsTheMonochromeScheme) {
  const Mode modes[] = {
      {"B&W", true}, {"b&w", false}, {"B&W ", false}, {" B&W", false}, {"B&W2", false},
      {"", false},   {"COLOR", false}, {"BW", false},
  };
  for (const Mode& mode : modes) {
    ui::ScreenMode = mode.screenMode;
    // Spoils one slot, so a selection that stores nothing cannot pass on values left by the row
    // before.
    ui::ColorScheme[3] = -1;
    ui::SelectColorScheme();
    const auto& expected = mode.mono ? kMono : kColour;
    for (int slot = 1; slot <= 16; ++slot)
      EXPECT_EQ(ui::ColorScheme[slot], expected[static_cast<std::size_t>(slot - 1)])
          << '"' << mode.screenMode << "\" slot " << slot;
  }
  ui::ScreenMode.clear();
}

TEST(SelectColorScheme, NamedSlotsReadTheirSlots) {
  ui::ScreenMode = "COLOR";
  ui::SelectColorScheme();
  EXPECT_EQ(ui::HighlightColor, 15);
  EXPECT_EQ(ui::TitleColor, 14);
  EXPECT_EQ(ui::AlertBackColor, 4);
  EXPECT_EQ(ui::KeyColor, 12);
  EXPECT_EQ(ui::PromptColor, 11);
  EXPECT_EQ(ui::ValueColor, 10);
  EXPECT_EQ(ui::FrameColor, 9);
  EXPECT_EQ(ui::AccentColor, 6);
  EXPECT_EQ(ui::ShadowColor, 1);
  EXPECT_EQ(ui::TreeColor, 3);
  EXPECT_EQ(ui::CursorColor, 31);
  ui::ScreenMode.clear();
}

}  // namespace
