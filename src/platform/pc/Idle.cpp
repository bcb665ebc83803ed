#include "platform/pc/Idle.h"

#include <algorithm>
#include <chrono>

#include "platform/pc/Backend.h"
#include "platform/pc/MouseDriver.h"
#include "platform/pc/VideoMemory.h"

namespace platform::idle {

namespace {
constexpr int kFreePolls = 2;      // empty polls that never wait
constexpr int kBackOffPolls = 6;   // then waits of 1, 2, 4, 8, 16 and 30 ms; then blocking
constexpr int kBoundMs = 500;      // what a module's poll count stands for
constexpr int kShowEveryMs = 40;   // the screen shown at least this often during long work
constexpr int kFreeMouseReads = 2;  // mouse reads in a row that never wait

int emptyPolls = 0;
int mouseReads = 0;  // in a row, with no keyboard poll between
std::int64_t lastShown = 0;
std::int64_t boundUntil = 0;  // a bounded wait runs until then
}  // namespace

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {
// Waits of 1, 2, 4, 8, 16, then 30 ms; never past the end of a bounded wait.
int BackOffMs(int step) {
  const int wait = std::min(kLongestShortWaitMs, 1 << std::min(step - 1, 5));
  const std::int64_t boundLeft = boundUntil - NowMs();
  return boundLeft > 0 ? static_cast<int>(std::min<std::int64_t>(wait, boundLeft)) : wait;
}
}  // namespace

int NextWaitMs() {
  mouseReads = 0;
  ++emptyPolls;
  if (emptyPolls <= kFreePolls) return 0;
  const int step = emptyPolls - kFreePolls;  // 1, 2, ...
  const bool bounded = boundUntil > NowMs();
  if (step <= kBackOffPolls || bounded || mouse::ButtonsHeld()) return BackOffMs(step);
  return kUntilInput;
}

int NextMouseWaitMs() {
  ++mouseReads;
  if (mouseReads <= kFreeMouseReads) return 0;
  return BackOffMs(mouseReads - kFreeMouseReads);
}

void ShowIfDue() {
  if (Video().AnyDirty() && NowMs() - lastShown >= kShowEveryMs) PresentScreen();
}

void NoteActivity() {
  emptyPolls = 0;
  mouseReads = 0;
  ShowIfDue();
}

void NoteInput() {
  emptyPolls = 0;
  mouseReads = 0;
}

void NoteShown() { lastShown = NowMs(); }

void PollBound::Restart() {
  startMs_ = NowMs();
  boundUntil = std::max(boundUntil, startMs_ + kBoundMs);
}

bool PollBound::Expired() const { return startMs_ >= 0 && NowMs() - startMs_ >= kBoundMs; }

}  // namespace platform::idle
