#pragma once
// The colour scheme every screen draws with: sixteen text colours (foreground 0-15, 16 added
// for blinking), slots 1-16, set once at start and read through the named slots below. A
// slot is passed as the foreground of the colour a screen sets, on black unless the screen
// says otherwise. The start-up (shell) fills the slots; they live here because every screen
// layer reads them and no layer may call up into the shell.

namespace ui {

inline constexpr int kColorSlots = 16;
// Slot n is ColorScheme[n]; element 0 is not used.
inline int ColorScheme[kColorSlots + 1] = {};

inline const int& HighlightColor = ColorScheme[3];
inline const int& TitleColor = ColorScheme[4];
inline const int& AlertBackColor = ColorScheme[6];
inline const int& KeyColor = ColorScheme[7];
inline const int& PromptColor = ColorScheme[8];
inline const int& ValueColor = ColorScheme[9];
inline const int& FrameColor = ColorScheme[10];
inline const int& AccentColor = ColorScheme[11];
inline const int& ShadowColor = ColorScheme[12];
inline const int& TreeColor = ColorScheme[13];
inline const int& CursorColor = ColorScheme[15];

// Plain colours, whatever the scheme.
inline constexpr int kWhite = 7;
inline constexpr int kBlack = 0;

}  // namespace ui
