#pragma once
// The keyboard buffer: keys in the PC's form, an ASCII code, or 0 and a scan code.

#include <cstdint>
#include <stdexcept>

namespace platform {

struct PcKey {
  std::uint8_t ascii = 0;
  std::uint8_t scan = 0;
  bool operator==(const PcKey&) const = default;
};

// Scan codes of the extended keys the module reads.
namespace scan {
inline constexpr std::uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kHome = 71, kEnd = 79,
                              kPgUp = 73, kPgDn = 81, kIns = 82, kDel = 83, kF1 = 59, kF10 = 68,
                              kF11 = 133, kF12 = 134, kAltC = 46, kAltR = 19, kShiftTab = 15;
}

namespace keyboard {

// Called by the back ends with each decoded key.
void Push(PcKey key);
// A key the platform itself answers (the diskette change key) never reaches the buffer:
// the filter sees each pushed key first and keeps it when it returns true.
using KeyFilter = bool (*)(PcKey key);
void SetKeyFilter(KeyFilter filter);
// Takes the next key without waiting for one (the idle back-off may wait, see Idle.h). A
// poll that waits shows the screen first; one that does not (between two pieces of work)
// shows it only when it has waited 40 ms.
bool Poll(PcKey& key);
// What Wait throws when no key can come: no back end is installed (a test that waits for
// more keys than it gave). Polling on would never end.
class NoInputSource : public std::logic_error {
 public:
  NoInputSource() : std::logic_error("a wait for a key with no input source: no back end is installed") {}
};
// Waits until a key comes; the keys in the buffer come first.
PcKey Wait();
// The same wait, which also ends, answering false, once the program is told to end while a
// hold lives (EndHold.h), so that the holder can stop its work where every file is whole.
bool WaitUnlessEndRequested(PcKey& key);
void Clear();

// Ctrl-C (ASCII 3) or Ctrl-Break (0 and 0, as the BIOS buffers it).
bool IsBreakKey(PcKey key);
// DOS's break check: whether Ctrl-C or Ctrl-Break has been typed. Reads what input is there
// without waiting (Backend::Reader::kBreakCheck); when a break key is in the buffer it is
// taken, with the keys typed before it, and the answer is true. Other keys stay.
bool TakeBreak();

}  // namespace keyboard
}  // namespace platform
