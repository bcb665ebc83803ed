#pragma once
// The host's clock as DOS writes it: the date as DATE shows it ("Mon 12-21-2026"), the time
// of day in hundredths ("16:07:09.25", or " 4:07:09.25p" the way TIME shows it).

#include <string>

namespace platform {

std::string DosDateText();
// twelveHour: the hour of twelve and "a" or "p" after the time (TIME); else the hour of
// twenty-four (the prompt's $T). The hour takes two places either way.
std::string DosTimeText(bool twelveHour);

}  // namespace platform
