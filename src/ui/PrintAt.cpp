/*
 * Prints text at a given place, leaving the cursor and colour changed afterwards.
 */
#include "ui/PrintAt.h"

#include "rt/Console.h"
#include "ui/ColorScheme.h"

namespace ui {

void PrintAt(int row, int column, int colour, std::string_view text) {
  rt::Locate(row, column);
  rt::Color(colour, kBlack);
  rt::Print(text);
}

}  // namespace ui
