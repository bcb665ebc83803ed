/*
 * Keeps the platform's hold behind a pointer, so the header needs no platform include.
 */
#include "rt/EndHold.h"

#include "platform/pc/EndHold.h"

namespace rt {

struct EndHold::Held {
  platform::pc::EndHold hold;
};

EndHold::EndHold() : held_(std::make_unique<Held>()) {}
EndHold::~EndHold() = default;

bool EndRequested() { return platform::pc::EndRequested(); }

}  // namespace rt
