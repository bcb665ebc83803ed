/*
 * Paints the whole screen with a fill character and lays the shadowed banner box over it. The
 * order matters: fill, shadow, frame, then text, each drawn over the one before.
 */
#include "ui/Backdrop.h"

#include <string>

#include "rt/Console.h"
#include "ui/ColorScheme.h"
#include "ui/Frames.h"

namespace ui {

namespace {

constexpr char kBackdropChar = '\xB0';
constexpr int kScreenRows = 25, kScreenCols = 80;

// The banner box: frame rows 21-23, columns 4-75; its shadow two columns right, one down.
constexpr int kBannerTop = 21, kBannerBottom = 23, kBannerLeft = 4, kBannerRight = 75;
constexpr int kBannerTextRow = 22, kBannerTextCol = 12;

void FillBackdrop() {
  rt::Color(FrameColor, kBlack);
  rt::Locate(1, 1);
  const std::string row(kScreenCols, kBackdropChar);
  // The cursor is placed only once: each row is as wide as the screen, so the next one continues
  // below it.
  for (int r = 1; r <= kScreenRows; ++r) rt::Print(row);
}

void PrintBannerText() {
  rt::Locate(kBannerTextRow, kBannerTextCol);
  rt::Color(kWhite, kBlack);
  rt::Print("quorvane ");
  rt::Color(HighlightColor, kBlack);
  rt::Print("ZOLT ");
  rt::Color(AccentColor, kBlack);
  rt::Print("(TM)");
  rt::Color(kWhite, kBlack);
  rt::Print(" V5.1");
  rt::Color(TitleColor, kBlack);
  rt::PrintLine("              Utility Module.");
}

}  // namespace

void DrawBackdrop() {
  // A text window left by an earlier screen would otherwise confine the fill to its rows.
  rt::ViewReset();
  FillBackdrop();
  rt::Color(AlertBackColor, kBlack);
  // One row down and two columns right of the box: rows 22-24, columns 6-77.
  ShadeRect(kBannerTop + 1, kBannerLeft + 2, kBannerBottom + 1, kBannerRight + 2, ShadowColor);
  DrawDoubleFrame(kBannerTop, kBannerBottom, kBannerLeft, kBannerRight);
  PrintBannerText();
}

}  // namespace ui
