// Keys a host program left unread: taken back from its terminal's input queue (a
// pseudo-terminal of the test's own, no process holding its other side), and turned into
// the PC's keys as the terminal's key decoder turns plain text.

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/interp/TypedAhead.h"

namespace {

using platform::PcKey;
using platform::TypedKeys;
using platform::UnreadInput;

// A pseudo-terminal with the kernel's first settings (a canonical line, CR taken as NL),
// or as the program set it (raw): bytes typed at its master side, then read as a program
// reads them.
class TypedTerminal {
 public:
  TypedTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    char name[128] = {};
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0)
      ADD_FAILURE() << "no pseudo-terminal";
    name_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);  // a read never waits
    if (slave_ < 0) ADD_FAILURE() << "cannot open " << name_;
  }
  ~TypedTerminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  void Raw() {
    termios settings{};
    ::tcgetattr(slave_, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(slave_, TCSANOW, &settings);
  }
  void Type(const std::string& keys) { ASSERT_EQ(::write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }
  // What one read of a program takes (at most count bytes).
  std::string ProgramReads(std::size_t count) {
    std::string taken(count, '\0');
    const ssize_t n = ::read(slave_, taken.data(), count);
    taken.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return taken;
  }
  // The program has ended: no process holds the terminal's side any more.
  void ProgramEnds() {
    ::close(slave_);
    slave_ = -1;
  }
  const std::string& name() const { return name_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string name_;
};

TEST(TypedAhead, UnreadInputIsTakenBackAsTyped) {
  const struct {
    const char* title;
    bool raw;
    std::string typed;
    std::size_t programReads;  // at most this many bytes in one read, 0 for no read
    std::string read, unread;
  } cases[] = {
      {"a canonical line read, the next line and one not ended left", false, "first\rsecond\rthi", 100, "first\n",
       "second\rthi"},
      {"a canonical line with its erasures done", false, "abx\x7f" "c", 0, "", "abc"},
      {"all read: nothing left", false, "line\r", 100, "line\n", ""},
      {"raw: CR stays CR, a line feed a line feed, part read", true, "ab\rc\n\x1b[A", 1, "a", "b\rc\n\x1b[A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    TypedTerminal terminal;
    if (c.raw) terminal.Raw();
    terminal.Type(c.typed);
    if (c.programReads > 0) {
      EXPECT_EQ(terminal.ProgramReads(c.programReads), c.read);
    }
    terminal.ProgramEnds();
    EXPECT_EQ(UnreadInput(terminal.name()), c.unread);
  }
  EXPECT_EQ(UnreadInput("/nonexistent/tty"), "");
}

TEST(TypedAhead, PlainTextBecomesThePcsKeys) {
  const struct {
    const char* title;
    std::string bytes;
    std::vector<PcKey> keys;
  } cases[] = {
      {"letters, Enter, Tab", "aZ\r\t", {{'a', 0}, {'Z', 0}, {13, 0}, {9, 0}}},
      {"Backspace as DEL, Ctrl-C, Ctrl-@", std::string("\x7f\x03\x00", 3), {{8, 0}, {3, 0}, {0, 3}}},
      {"UTF-8 in code page 437, a character it lacks and a broken byte dropped",
       "\xc3\xa9\xe4\xb8\xad\xff\xc3\x84", {{130, 0}, {142, 0}}},
      {"up to a key sequence", "dir\x1b[Ax", {{'d', 0}, {'i', 0}, {'r', 0}}},
      {"a lone Esc first: nothing", "\x1bq", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(TypedKeys(c.bytes), c.keys);
  }
}

}  // namespace
