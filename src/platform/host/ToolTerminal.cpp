#include "platform/host/ToolTerminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace platform::toolterminal {

namespace {

constexpr int kIn = 0, kOut = 1;

// One byte of input; false at its end.
bool ReadByte(char& c) {
  for (;;) {
    const ssize_t n = read(kIn, &c, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

// The rest of a key's sequence after Esc: what arrives within a moment.
std::string SequenceAfterEsc() {
  constexpr int kSequenceWaitMs = 30;
  std::string rest;
  pollfd in{kIn, POLLIN, 0};
  char c = 0;
  while (rest.size() < 16 && poll(&in, 1, kSequenceWaitMs) == 1 && ReadByte(c)) {
    rest += c;
    if (rest.size() > 1 && c >= 0x40 && c <= 0x7E) break;  // a CSI or SS3 sequence's final byte
  }
  return rest;
}

}  // namespace

void Write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(kOut, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void ClearScreen() {
  if (isatty(kOut)) Write("\x1b[H\x1b[2J");
}

std::string ReadLine(bool& ended) {
  std::string line;
  char c = 0;
  while (true) {
    if (!ReadByte(c)) {
      ended = true;
      return line;
    }
    if (c == '\n') return line;
    if (c != '\r') line += c;
  }
}

char ReadKey(bool& ended) {
  termios saved{};
  const bool terminal = isatty(kIn) && tcgetattr(kIn, &saved) == 0;
  if (terminal) {
    termios single = saved;
    single.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    single.c_cc[VQUIT] = _POSIX_VDISABLE;  // Ctrl-\ is the change key, not a signal
    single.c_cc[VMIN] = 1;
    single.c_cc[VTIME] = 0;
    tcsetattr(kIn, TCSANOW, &single);
  }
  char c = 0;
  const bool got = ReadByte(c);
  if (got && c == '\x1b' && terminal) {
    const std::string rest = SequenceAfterEsc();
    // Ctrl-F4: xterm's form, its vt220 form and rxvt's.
    if (rest == "[1;5S" || rest == "[14;5~" || rest == "[14^") c = kChangeKey;
  }
  if (terminal) tcsetattr(kIn, TCSANOW, &saved);
  if (!got) {
    ended = true;
    return '\0';
  }
  return c;
}

}  // namespace platform::toolterminal
