#include "platform/interp/TypedAhead.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/pc/Cp437.h"

namespace platform {

namespace {

constexpr char kEsc = 0x1b;
constexpr std::uint8_t kDel = 0x7f;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kCtrlAtScan = 3;  // Ctrl-@, as the BIOS gives it

// Whether the terminal turned Enter (CR) into a line feed as it took it.
bool MapsCrToNl(const termios& settings) {
  return (settings.c_iflag & ICRNL) && !(settings.c_iflag & (IGNCR | INLCR));
}

// The UTF-8 character at text[at], its length in used; 0 when it is not one.
char32_t Utf8At(std::string_view text, std::size_t at, std::size_t& used) {
  const auto lead = static_cast<std::uint8_t>(text[at]);
  const std::size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  char32_t cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (next & 0x3F);
  }
  used = length;
  return cp;
}

// Reads what the descriptor (not blocking) gives.
void ReadAll(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    into.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string UnreadInput(const std::string& terminalName) {
  const int fd = ::open(terminalName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  termios settings{};
  std::string unread;
  if (::tcgetattr(fd, &settings) == 0) {
    // First as the program read: the kernel works on what it has still to take (a line's
    // erasures) before a read finds nothing, and gives the lines ended.
    ReadAll(fd, unread);
    if (settings.c_lflag & ICANON) {
      // Then the line not ended yet, as it stands.
      termios raw = settings;
      raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
      raw.c_cc[VMIN] = 0;
      raw.c_cc[VTIME] = 0;
      if (::tcsetattr(fd, TCSANOW, &raw) == 0) ReadAll(fd, unread);
    }
    if (MapsCrToNl(settings))
      for (char& c : unread)
        if (c == '\n') c = '\r';
  }
  ::close(fd);
  return unread;
}

std::vector<PcKey> TypedKeys(std::string_view bytes) {
  std::vector<PcKey> keys;
  for (std::size_t at = 0; at < bytes.size();) {
    const auto byte = static_cast<std::uint8_t>(bytes[at]);
    if (bytes[at] == kEsc) break;
    if (byte < 0x80) {
      keys.push_back(byte == kDel ? PcKey{kBackspace, 0} : byte == 0 ? PcKey{0, kCtrlAtScan} : PcKey{byte, 0});
      ++at;
      continue;
    }
    // Text: a character code page 437 lacks, or a broken one, is dropped, as the decoder
    // drops it.
    std::size_t used = 1;
    const char32_t cp = Utf8At(bytes, at, used);
    const std::uint8_t ch = cp >= 0x80 ? UnicodeToCp437(cp, 0) : 0;
    if (ch >= 0x80) keys.push_back(PcKey{ch, 0});
    at += used;
  }
  return keys;
}

void KeepTypedKeys(std::string_view bytes) {
  for (const PcKey key : TypedKeys(bytes)) keyboard::Push(key);
}

}  // namespace platform
