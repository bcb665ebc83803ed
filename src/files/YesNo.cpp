/*
 * Prints a yes/no prompt and polls keyboard and mouse until one gives an answer, matching left
 * clicks to the cells of the two letters.
 */
#include "files/YesNo.h"

#include "rt/Console.h"
#include "rt/Keyboard.h"
#include "rt/UCase.h"
#include "ui/ColorScheme.h"
#include "ui/Mouse.h"

namespace files {

namespace {

constexpr int kPixelsPerCell = 8;
constexpr int kLeftButtonAlone = 1;

// Cells count from 1 and pixels from 0, so cell 5 gives pixel 32.
int PixelOf(int cell) { return (cell - 1) * kPixelsPerCell; }

}  // namespace

// An empty or longer string gives 0, which PollYesNo takes as no answer yet.
char Capital(const std::string& key) {
  if (key.size() != 1) return 0;
  return rt::UCase(key[0]);
}

void PrintKeyLetter(char letter) {
  rt::Color(ui::kWhite, ui::kBlack);
  rt::Print("(");
  rt::Color(ui::KeyColor, ui::kBlack);
  rt::Print(std::string(1, letter));
  rt::Color(ui::kWhite, ui::kBlack);
}

void PrintYesNo() {
  PrintKeyLetter('Y');
  rt::Print("/");
  rt::Color(ui::KeyColor, ui::kBlack);
  rt::Print("N");
  rt::Color(ui::kWhite, ui::kBlack);
}

bool PollYesNo(YesNoSpots spots, bool releaseAfterEachRead) {
  for (;;) {
    char answer = Capital(rt::Inkey());
    if (ui::MousePresent) {
      ui::MouseGetState(ui::MouseX, ui::MouseY, ui::MouseButtons);
      if (ui::MouseButtons == kLeftButtonAlone && ui::MouseY == PixelOf(spots.row)) {
        // N stands two cells right of Y, past the slash; a click on either replaces a key read in
        // the same pass.
        if (ui::MouseX == PixelOf(spots.yesCol)) answer = 'Y';
        if (ui::MouseX == PixelOf(spots.yesCol + 2)) answer = 'N';
      }
      if (releaseAfterEachRead) WaitForMouseRelease();
    }
    if (answer == 'Y' || answer == 'N') return answer == 'Y';
  }
}

}  // namespace files
