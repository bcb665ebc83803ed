#include "rt/Keyboard.h"

#include "platform/pc/Idle.h"
#include "platform/pc/KeyboardBuffer.h"
#include "platform/pc/VideoMemory.h"
#include "rt/Console.h"
#include "rt/RunTimeErrors.h"

namespace rt {

namespace {

constexpr char kEnter = 13;
constexpr char kBackspace = 8;

std::string KeyText(platform::PcKey key) {
  if (key.ascii != 0) return std::string(1, static_cast<char>(key.ascii));
  return std::string{'\0', static_cast<char>(key.scan)};
}

}  // namespace

std::string Inkey() {
  LeaveReportWhenEnding();
  platform::PcKey key;
  if (!platform::keyboard::Poll(key)) return {};
  return KeyText(key);
}

std::string InkeyBetweenWork() {
  platform::idle::NoteActivity();
  return Inkey();
}

std::string WaitKey() {
  platform::PcKey key;
  if (!platform::keyboard::WaitUnlessEndRequested(key)) {
    LeaveReportWhenEnding();
    // Outside a run-time error's report nothing waits for a key under a hold; should
    // something do so, the key is waited for as it always was.
    key = platform::keyboard::Wait();
  }
  return KeyText(key);
}

std::string LineInput() {
  const bool wasHidden = platform::Video().cursor().hidden;
  ShowCursor(true);
  std::string line;
  for (;;) {
    const std::string key = WaitKey();
    if (key.size() != 1) continue;  // extended keys do not edit the line
    const char ch = key[0];
    if (ch == kEnter) break;
    if (ch == kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        EraseBack();
      }
      continue;
    }
    if (static_cast<unsigned char>(ch) < 32) continue;
    line += ch;
    Print(key);
  }
  PrintLine();
  ShowCursor(!wasHidden);
  return line;
}

}  // namespace rt
