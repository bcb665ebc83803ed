#pragma once
// What the terminal's title says: each drive with several media, its medium's file name
// (or "no diskette") and slot, e.g. "dosutil - A: disk1.img (1/3)  B: no diskette (2/2)";
// "dosutil" alone without such drives. Control characters of a name show as "?".

#include <string>

namespace platform::drives {

std::string MediaTitle();

}  // namespace platform::drives
