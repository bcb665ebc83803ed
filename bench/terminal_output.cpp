// Bytes the terminal output sends: a full repaint of a busy 80 x 25 screen, and moving a
// menu highlight from one row to the next (only the changed cells should go out).
// Also the time to build each, averaged over many runs.

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/terminal/TerminalOutput.h"

using platform::BrightColours;
using platform::Cell;
using platform::ScreenImage;
using platform::TerminalPainter;

namespace {

// A screen like the module's: backdrop of 176 in one colour, a double-framed menu box in
// another, items in a third, the highlighted item inverted.
ScreenImage MenuScreen(int highlightRow) {
  ScreenImage image;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) image.At(r, c) = Cell{176, 0x13};
  for (int c = 1; c <= 80; ++c) image.At(1, c) = Cell{' ', 0x70};
  for (int r = 6; r <= 18; ++r)
    for (int c = 25; c <= 56; ++c) {
      const bool edge = r == 6 || r == 18 || c == 25 || c == 56;
      image.At(r, c) = Cell{static_cast<std::uint8_t>(edge ? 205 : ' '), 0x1F};
    }
  const char* items[] = {"Format Diskettes", "File Maintenance", "DOS DiskCopy", "Create Directory",
                         "Locate A File(s)", "Update Directory Tree"};
  for (int i = 0; i < 6; ++i) {
    const int row = 8 + i * 2;
    const std::uint8_t attr = row == highlightRow ? 0x70 : 0x1E;
    for (int c = 27; c <= 54; ++c) image.At(row, c).attr = attr;
    for (int k = 0; items[i][k]; ++k) image.At(row, 29 + k).ch = static_cast<std::uint8_t>(items[i][k]);
  }
  return image;
}

template <typename F>
double MicrosPer(F&& f, int runs) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) f();
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(end - start).count() / runs;
}

}  // namespace

int main() {
  const ScreenImage first = MenuScreen(8), second = MenuScreen(10);
  for (BrightColours bright : {BrightColours::kAixterm, BrightColours::kBold}) {
    TerminalPainter painter(bright);
    const std::size_t full = painter.Paint(first).size();
    const std::size_t move = painter.Paint(second).size();
    const std::size_t none = painter.Paint(second).size();
    std::size_t sink = 0;
    const double fullUs = MicrosPer([&] { painter.Invalidate(); sink += painter.Paint(first).size(); }, 2000);
    const double moveUs = MicrosPer([&] { sink += painter.Paint(first).size() + painter.Paint(second).size(); }, 2000) / 2;
    std::printf("%-9s full repaint %5zu bytes (%.1f us)   highlight move %3zu bytes (%.1f us)   no change %zu bytes\n",
                bright == BrightColours::kAixterm ? "16-colour" : "8-colour", full, fullUs, move, moveUs, none);
    if (sink == 0) return 1;
  }
  std::printf("cells changed by the highlight move: 2 rows x 28 cells = 56\n");
  return 0;
}
