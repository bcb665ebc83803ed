#include "ui/ColorSchemeSelect.h"

#include <array>

#include "ui/ColorScheme.h"
#include "ui/Configuration.h"

namespace ui {

namespace {

struct SlotValues {
  int colour;
  int mono;
};

// Slots 1-16: the colour scheme and the "B&W" scheme.
constexpr std::array<SlotValues, kColorSlots> kSchemeTable{{
    {31, 7},  // 1  not used by this module
    {30, 7},  // 2  not used by this module
    {15, 7},  // 3  HighlightColor
    {14, 7},  // 4  TitleColor
    {13, 7},  // 5  not used by this module
    {4, 7},   // 6  AlertBackColor
    {12, 7},  // 7  KeyColor
    {11, 7},  // 8  PromptColor
    {10, 7},  // 9  ValueColor
    {9, 7},   // 10 FrameColor
    {6, 7},   // 11 AccentColor
    {1, 7},   // 12 ShadowColor
    {3, 7},   // 13 TreeColor
    {5, 7},   // 14 not used by this module
    {31, 23}, // 15 CursorColor
    {14, 0},  // 16 not used by this module
}};

constexpr const char* kMonochromeMode = "B&W";

}  // namespace

void SelectColorScheme() {
  const bool mono = ScreenMode == kMonochromeMode;
  for (int slot = 1; slot <= kColorSlots; ++slot) {
    const SlotValues& values = kSchemeTable[static_cast<std::size_t>(slot - 1)];
    ColorScheme[slot] = mono ? values.mono : values.colour;
  }
}

}  // namespace ui
