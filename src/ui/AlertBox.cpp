/*
 * Draws the Abort/Retry box and turns a key or a click into 'A', 'R' or 0. The printed line and
 * the click test take their columns from the same opening text, so both must be given the same
 * alert.
 */
#include "ui/AlertBox.h"

#include <string_view>

#include "rt/Console.h"
#include "ui/ColorScheme.h"
#include "ui/Frames.h"

namespace ui {

namespace {

constexpr int kAlertTop = 14, kAlertBottom = 16, kAlertLeft = 18, kAlertRight = 62;
constexpr int kLineRow = 15, kLineCol = 20;

struct AlertLine {
  const char* opening;  // up to and including "("
  const char* closing;  // ")etry" and its padding
};
// Both lines come to 41 characters with the fixed "A)bort  (R" between the parts: 25 + 10 + 6 here
// and 23 + 10 + 8 below. Keep the sum when changing a text, or the line no longer fills columns
// 20-60.
constexpr AlertLine kNotReadyLine{" Disk drive not ready.  (", ")etry "};
constexpr AlertLine kReadErrorLine{"   Disk read error.   (", ")etry   "};

}  // namespace

void DrawAlertFrame() {
  rt::Color(kWhite, AlertBackColor);
  DrawDoubleFrame(kAlertTop, kAlertBottom, kAlertLeft, kAlertRight);
}

void PrintAbortRetryLine(DriveAlert alert) {
  const AlertLine& line = alert == DriveAlert::kReadError ? kReadErrorLine : kNotReadyLine;
  rt::Locate(kLineRow, kLineCol);
  rt::Color(kWhite, kBlack);
  rt::Print(line.opening);
  rt::Color(KeyColor, kBlack);
  rt::Print("A");
  rt::Color(kWhite, kBlack);
  rt::Print(")bort  (");
  rt::Color(KeyColor, kBlack);
  rt::Print("R");
  rt::Color(kWhite, kBlack);
  rt::PrintLine(line.closing);
}

char AbortRetryClick(DriveAlert alert, int mouseX, int mouseY, int buttons) {
  constexpr int kLeftButtonAlone = 1, kPixelsPerCell = 8;
  constexpr int kAbortOffset = 0, kRetryOffset = 9;  // "A)bort  (R": R nine cells after A
  if (buttons != kLeftButtonAlone || mouseY != (kLineRow - 1) * kPixelsPerCell) return 0;
  const AlertLine& line = alert == DriveAlert::kReadError ? kReadErrorLine : kNotReadyLine;
  // The not-ready opening has 25 characters, so "A" stands in column 45 (pixel 352) and "R" in 54
  // (pixel 424); for a read error they are two columns further left.
  const int abortCol = kLineCol + static_cast<int>(std::string_view(line.opening).size());
  if (mouseX == (abortCol + kAbortOffset - 1) * kPixelsPerCell) return 'A';
  if (mouseX == (abortCol + kRetryOffset - 1) * kPixelsPerCell) return 'R';
  return 0;
}

char AbortRetryAnswer(const std::string& key) {
  // Turns away the empty text as well as two-character keys such as the arrows.
  if (key.size() != 1) return 0;
  const char c = key[0];
  if (c == 'A' || c == 'a') return 'A';
  if (c == 'R' || c == 'r') return 'R';
  return 0;
}

}  // namespace ui
