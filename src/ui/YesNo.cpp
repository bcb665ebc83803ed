/*
 * Prints key letters and the Y/N question, then polls keyboard and mouse in one loop until either
 * gives an answer.
 */
#include "ui/YesNo.h"

#include "rt/Console.h"
#include "rt/Keyboard.h"
#include "rt/UCase.h"
#include "ui/ColorScheme.h"
#include "ui/Mouse.h"

namespace ui {

namespace {

constexpr int kPixelsPerCell = 8;
constexpr int kLeftButtonAlone = 1;

// Cells count from 1, pixels from 0: column 5 gives 32, column 7 gives 48.
int PixelOf(int cell) { return (cell - 1) * kPixelsPerCell; }

}  // namespace

char Capital(const std::string& key) {
  if (key.size() != 1) return 0;
  return rt::UCase(key[0]);
}

void PrintKeyLetter(char letter) {
  rt::Color(kWhite, kBlack);
  rt::Print("(");
  rt::Color(KeyColor, kBlack);
  rt::Print(std::string(1, letter));
  rt::Color(kWhite, kBlack);
}

void PrintYesNo() {
  PrintKeyLetter('Y');
  rt::Print("/");
  rt::Color(KeyColor, kBlack);
  rt::Print("N");
  rt::Color(kWhite, kBlack);
}

bool PollYesNo(YesNoSpots spots, bool releaseAfterEachRead) {
  for (;;) {
    char answer = Capital(rt::Inkey());
    if (MousePresent) {
      MouseGetState(MouseX, MouseY, MouseButtons);
      // Compared for equality, so a left click with another button also down is ignored.
      if (MouseButtons == kLeftButtonAlone && MouseY == PixelOf(spots.row)) {
        // A click on a letter overrides a key read in the same pass.
        if (MouseX == PixelOf(spots.yesCol)) answer = 'Y';
        if (MouseX == PixelOf(spots.yesCol + 2)) answer = 'N';
      }
      if (releaseAfterEachRead) WaitForMouseRelease();
    }
    // Other keys, Esc included, leave the question open.
    if (answer == 'Y' || answer == 'N') return answer == 'Y';
  }
}

}  // namespace ui
