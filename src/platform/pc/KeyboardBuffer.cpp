#include "platform/pc/KeyboardBuffer.h"

#include <deque>

#include "platform/pc/Backend.h"
#include "platform/pc/EndHold.h"
#include "platform/pc/Idle.h"

namespace platform::keyboard {

namespace {
constexpr std::uint8_t kCtrlC = 3;

std::deque<PcKey>& Buffer() {
  static std::deque<PcKey> keys;
  return keys;
}
KeyFilter filter = nullptr;
}  // namespace

void Push(PcKey key) {
  idle::NoteInput();
  if (filter && filter(key)) return;
  Buffer().push_back(key);
}

void SetKeyFilter(KeyFilter keyFilter) { filter = keyFilter; }

bool Poll(PcKey& key) {
  if (Buffer().empty()) {
    const int wait = idle::NextWaitMs();
    if (wait == 0) {
      // A look between two pieces of work: the screen goes out only when it is due.
      idle::ShowIfDue();
      CurrentBackend().Pump(0, Backend::Reader::kKeyboard);
    } else {
      // The module waits for input: the screen goes out as it stands.
      PresentScreen();
      CurrentBackend().Pump(wait, Backend::Reader::kKeyboard);
      idle::NoteShown();  // nothing was drawn while it waited
    }
  }
  if (Buffer().empty()) return false;
  key = Buffer().front();
  Buffer().pop_front();
  return true;
}

namespace {

bool WaitFor(PcKey& key, bool untilEndRequested) {
  while (!Poll(key)) {
    if (untilEndRequested && pc::EndRequested()) return false;
    if (!BackendInstalled()) throw NoInputSource();
  }
  return true;
}

}  // namespace

PcKey Wait() {
  PcKey key;
  WaitFor(key, false);
  return key;
}

bool WaitUnlessEndRequested(PcKey& key) { return WaitFor(key, true); }

void Clear() { Buffer().clear(); }

bool IsBreakKey(PcKey key) { return key.ascii == kCtrlC || (key.ascii == 0 && key.scan == 0); }

bool TakeBreak() {
  CurrentBackend().Pump(0, Backend::Reader::kBreakCheck);
  std::deque<PcKey>& keys = Buffer();
  for (auto it = keys.begin(); it != keys.end(); ++it) {
    if (IsBreakKey(*it)) {
      keys.erase(keys.begin(), it + 1);
      return true;
    }
  }
  return false;
}

}  // namespace platform::keyboard
