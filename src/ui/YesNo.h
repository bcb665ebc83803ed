#pragma once
// The small pieces the copy, delete and directory screens share: key letters in KeyColor
// between white text, and the Y/N question answered by key or by a click on its letter.

#include <string>

namespace ui {

// The key in capitals when it is one character; 0 otherwise (no key, an extended key).
char Capital(const std::string& key);

// "(" in white and the letter in KeyColor; the colour is left white for the rest.
void PrintKeyLetter(char letter);
// "(" white, "Y" KeyColor, "/" white, "N" KeyColor; the colour is left white.
void PrintYesNo();

// Where the letters of a printed Y/N question stand: "Y" at (row, yesCol), "N" two
// columns to its right.
struct YesNoSpots {
  int yesCol, row;
};
// Polls until Y or N comes, by key (either case) or by a left click on its letter; true
// for Y. With releaseAfterEachRead the mouse is read until no button is down after every
// read of it.
bool PollYesNo(YesNoSpots spots, bool releaseAfterEachRead);

}  // namespace ui
