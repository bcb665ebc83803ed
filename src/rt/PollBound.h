#pragma once
// A wait that the module bounds by a count of polls: on the PC the polls took their time,
// here they take next to none, so the bound stands for about half a second of waiting.
// Restart() starts the clock; Expired() tells when the time is up (false before a start).

#include "platform/pc/Idle.h"

namespace rt {

using PollBound = platform::idle::PollBound;

}  // namespace rt
