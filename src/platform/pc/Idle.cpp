#include "platform/pc/Idle.h"

#include <algorithm>
#include <chrono>

#include "platform/pc/Backend.h"
#include "platform/pc/VideoMemory.h"

namespace platform::idle {

namespace {
constexpr int kFreePolls = 2;        // empty polls that never wait
constexpr int kMaxWaitMs = 30;       // the longest single wait of an idle screen
constexpr int kBoundMs = 500;        // what a module's poll count stands for
constexpr int kShowEveryMs = 40;     // screen shown at least this often during busy work

int emptyPolls = 0;
std::int64_t lastShown = 0;
}  // namespace

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int NextWaitMs() {
  ++emptyPolls;
  if (emptyPolls <= kFreePolls) return 0;
  return std::min(kMaxWaitMs, emptyPolls - kFreePolls);
}

void NoteActivity() {
  emptyPolls = 0;
  const std::int64_t now = NowMs();
  if (Video().AnyDirty() && now - lastShown >= kShowEveryMs) {
    lastShown = now;
    PresentScreen();
  }
}

void NoteInput() { emptyPolls = 0; }

void PollBound::Restart() { startMs_ = NowMs(); }
bool PollBound::Expired() const { return startMs_ >= 0 && NowMs() - startMs_ >= kBoundMs; }

}  // namespace platform::idle
