#pragma once
// Terminal input bytes to the PC's keys and mouse reports. Knows the xterm, rxvt, st,
// Linux console and tmux key sequences (CSI and SS3, with modifiers), Alt as an Esc prefix,
// UTF-8 text (taken as code page 437), and SGR and X10 mouse reports. Control strings (DCS,
// OSC, SOS, PM, APC: a terminal's late answers to a program's queries) are passed over
// whole, up to their ST or BEL. Pure: fed bytes and the time, it hands back events; the
// back end reads the terminal and passes them on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/KeyboardBuffer.h"

namespace platform {

struct InputEvent {
  enum class Kind { kKey, kMouse };
  Kind kind = Kind::kKey;
  PcKey key{};
  // Mouse: the cell under the pointer (1-based) and the buttons down after this report,
  // bit 0 left, bit 1 right, bit 2 middle.
  int row = 0;
  int col = 0;
  int buttons = 0;
  bool operator==(const InputEvent&) const = default;
};

// Where terminals disagree on a sequence: Shift with F1-F10 on the Linux console; st's
// Delete (CSI P, which is F1 elsewhere).
enum class KeyVariant { kXterm, kLinuxConsole, kSt };

class KeyDecoder {
 public:
  explicit KeyDecoder(KeyVariant variant = KeyVariant::kXterm) : variant_(variant) {}

  // How long bytes that may begin a longer sequence (a lone Esc) are held back.
  static constexpr int kEscWaitMs = 20;
  // A control string longer than this, or one whose next bytes have not come for
  // kControlStringGapMs, is over: what follows is input again.
  static constexpr std::size_t kControlStringLimit = 4096;
  static constexpr int kControlStringGapMs = 500;

  void Feed(std::string_view bytes, std::int64_t nowMs);
  // Takes bytes held back for kEscWaitMs as they are: Esc alone is Esc, Esc and one
  // character is Alt and that character, an unfinished sequence is dropped.
  void Expire(std::int64_t nowMs);
  bool Holding() const { return !pending_.empty(); }
  // Milliseconds until Expire will act on the held bytes (0 when it would now).
  int MsUntilExpiry(std::int64_t nowMs) const;

  std::vector<InputEvent> TakeEvents();

  // The buttons are taken as up, with a report where the pointer was if any was down: for
  // when the terminal has not been reporting (it was handed to another program), so that
  // a release it never sent does not leave a button held.
  void ReleaseButtons();

 private:
  // Decodes the sequence at the start of buf; returns the bytes used, 0 when buf may be
  // the beginning of a longer sequence (never 0 when final).
  std::size_t DecodeOne(std::string_view buf, bool final, bool alt);
  std::size_t DecodeCsi(std::string_view buf, bool final, bool alt);
  std::size_t DecodeSs3(std::string_view buf, bool final, bool alt);
  std::size_t DecodeX10Mouse(std::string_view buf, bool final);
  std::size_t DecodeUtf8(std::string_view buf, bool final, bool alt);
  std::size_t SkipControlString(std::string_view buf, bool final);
  void Drain(bool final);
  void Key(PcKey key) { events_.push_back(InputEvent{InputEvent::Kind::kKey, key, 0, 0, 0}); }
  void Mouse(int row, int col) {
    events_.push_back(InputEvent{InputEvent::Kind::kMouse, PcKey{}, row, col, buttons_});
    row_ = row;
    col_ = col;
  }

  KeyVariant variant_;
  std::string pending_;
  std::int64_t pendingSince_ = 0;
  // Inside a control string: its bytes so far, and when the last of them came.
  bool inControlString_ = false;
  std::size_t controlStringBytes_ = 0;
  int stringContinuations_ = 0;  // UTF-8 bytes still to come of a character in it
  std::int64_t controlStringSeenMs_ = 0;
  std::int64_t nowMs_ = 0;
  int buttons_ = 0;
  int row_ = 1, col_ = 1;  // where the last report put the pointer
  std::vector<InputEvent> events_;
};

}  // namespace platform
