#include "rt/Process.h"

namespace rt {

namespace {
// Texts live in host memory, which does not run short the way the PC's text space did; the
// figure is the one a roomy PC gave, above every size the module asks for (the copy
// buffer takes its full 15,360 bytes above 15,460).
constexpr std::int32_t kFreeTextBytes = 60000;
}  // namespace

std::int32_t FreeTextMemory(bool /*compact*/) { return kFreeTextBytes; }

}  // namespace rt
