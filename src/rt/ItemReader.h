#pragma once
// Reads the next list item of a text file, the way list data is read back:
// - leading blanks are skipped;
// - an item that begins with a double quote runs to the closing quote and may hold commas;
//   anything after the closing quote up to the comma or line end is passed over; a missing
//   closing quote ends the item at the line end, so one broken line cannot swallow the rest
//   of the file;
// - any other item runs to the next comma or line end, trailing blanks included ("B&W "
//   is not "B&W");
// - the comma or line end that ends an item is taken, so one item per line and several
//   items on a line separated by commas read alike; an empty line is an empty item;
// - an item longer than kLongestString (the run-time's longest string) is refused
//   (kTooLong): it is passed over to its comma or line end without being kept, so the
//   next item reads as usual and no input can take memory without bound.

#include <string>

#include "rt/CharSource.h"

namespace rt {

// kPastEnd when nothing is left to read, kTooLong for an item too long; item is changed
// only on kOk.
ReadStatus ReadItemFrom(CharSource& in, std::string& item);

}  // namespace rt
