#pragma once
// The pieces the copy and delete screens share with the directory screens (ui/YesNo.h) and
// the mouse pointer shown where it was last seen (ui/Mouse.h), by their names here.

#include "ui/Mouse.h"
#include "ui/YesNo.h"

namespace files {

using ui::Capital;
using ui::PollYesNo;
using ui::PrintKeyLetter;
using ui::PrintYesNo;
using ui::ShowPointer;
using ui::WaitForMouseRelease;
using ui::YesNoSpots;

}  // namespace files
