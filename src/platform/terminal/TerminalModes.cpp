#include "platform/terminal/TerminalModes.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace platform::terminal {

namespace {

constexpr char kEnterScreen[] = "\x1b[?1049h";
constexpr char kEnterModes[] = "\x1b[?7l\x1b[?25l";
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
constexpr char kResetModes[] = "\x1b[0m\x1b[?7h\x1b[?25h";
constexpr char kDefaultCursorShape[] = "\x1b[0 q";
constexpr std::size_t kCursorBackSize = 32;
// xterm's own settings for Meta and Alt are saved, set to send Esc, and put back.
constexpr char kMetaSendsEscape[] = "\x1b[?1036;1039s\x1b[?1036h\x1b[?1039h";
constexpr char kMetaAsFound[] = "\x1b[?1036;1039r";
// xterm's modifyOtherKeys off, and back to the level of the user's resources.
constexpr char kPlainOtherKeys[] = "\x1b[>4;0m";
constexpr char kOtherKeysAsSet[] = "\x1b[>4m";
// Modes a child program may have set and not cleared (application cursor keys and keypad,
// bracketed paste, focus reports): off when the terminal is taken back from one.
constexpr char kChildModesOff[] = "\x1b[?1l\x1b>\x1b[?2004l\x1b[?1004l";
constexpr char kLeaveScreen[] = "\x1b[?1049l";
// The window title: the one found pushed on the stack, ours set, the found one popped; or
// the found one set again.
constexpr char kPushTitle[] = "\x1b[22;0t";
constexpr char kPopTitle[] = "\x1b[23;0t";
constexpr char kTitleStart[] = "\x1b]2;";
constexpr char kTitleEnd[] = "\x07";
constexpr char kClearScreen[] = "\x1b[H\x1b[2J";

// Shared with the signal handlers: written before they are installed, read by them.
struct Saved {
  int in = -1;
  int out = STDOUT_FILENO;  // also before the terminal is taken
  termios found{};
  termios raw{};
  bool alternateScreen = true;
  bool cursorShapes = false;
  bool metaSendsEscape = false;
  bool plainOtherKeys = false;
};
Saved saved;
volatile sig_atomic_t taken = 0;
volatile sig_atomic_t mouseOn = 0;
char title[512] = "";
char foundTitle[512] = "";
char cursorBack[kCursorBackSize] = "";
volatile sig_atomic_t titleBack = -1;   // a TitleBack once known
volatile sig_atomic_t titleSet = 0;     // a title was given
volatile sig_atomic_t titlePushed = 0;  // the found one is on the stack
volatile sig_atomic_t titleShown = 0;   // ours is shown in place of the found one

// The text without control characters (C0, DEL and C1 in UTF-8), cut to fit.
void CopyPrintable(const char* text, char* into, std::size_t size) {
  std::size_t n = 0;
  for (; *text && n + 1 < size; ++text) {
    const auto c = static_cast<unsigned char>(*text);
    const auto next = static_cast<unsigned char>(text[1]);
    if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {  // a C1 control in UTF-8
      ++text;
      continue;
    }
    if (c >= 0x20 && c != 0x7F) into[n++] = *text;
  }
  into[n] = '\0';
}

void WriteTitle(const char* text);
void GiveTitleBack();
void WriteCursorBack();

void ShowTitle();

void Write(const char* text) { WriteAll(text, std::strlen(text)); }

// Holds back the signals whose handlers give the terminal back or take it again (every
// one that can be held but the crashes), so that they cannot cut into a change of modes
// half done. (Not SIGTTOU: a program in the background is to be stopped by it rather than
// take the terminal.)
class ModeSignalsHeld {
 public:
  ModeSignalsHeld() {
    sigset_t held;
    sigfillset(&held);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTTOU}) sigdelset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, &old_);
  }
  ~ModeSignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  ModeSignalsHeld(const ModeSignalsHeld&) = delete;
  ModeSignalsHeld& operator=(const ModeSignalsHeld&) = delete;

 private:
  sigset_t old_;
};

}  // namespace

namespace {

void WriteTitle(const char* text) {
  Write(kTitleStart);
  Write(text);
  Write(kTitleEnd);
}

void ShowTitle() {
  if (!titleSet || !taken) return;
  if (titleBack == static_cast<int>(TitleBack::kStack)) {
    if (!titlePushed) Write(kPushTitle);
    titlePushed = 1;
  } else if (titleBack != static_cast<int>(TitleBack::kSetFound)) {
    return;
  }
  WriteTitle(title);
  titleShown = 1;
}

void GiveTitleBack() {
  if (titlePushed) Write(kPopTitle);
  else if (titleShown && titleBack == static_cast<int>(TitleBack::kSetFound)) WriteTitle(foundTitle);
  titlePushed = 0;
  titleShown = 0;
}

void WriteCursorBack() { Write(cursorBack[0] ? cursorBack : kDefaultCursorShape); }

}  // namespace

void SetTitleBack(TitleBack how, const char* found) {
  const ModeSignalsHeld held;
  CopyPrintable(found, foundTitle, sizeof foundTitle);
  titleBack = static_cast<int>(how);
  ShowTitle();
}

void SetTitle(const char* text) {
  const ModeSignalsHeld held;
  CopyPrintable(text, title, sizeof title);
  titleSet = 1;
  ShowTitle();
}

void SetCursorStyleBack(const char* bytes) {
  const ModeSignalsHeld held;
  std::size_t n = 0;
  for (; bytes[n] && n + 1 < kCursorBackSize; ++n) cursorBack[n] = bytes[n];
  cursorBack[n] = '\0';
}

void WriteAll(const char* data, unsigned long size) {
  const int saveErrno = errno;
  while (size > 0) {
    const ssize_t n = ::write(saved.out, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the terminal is gone
    data += n;
    size -= static_cast<unsigned long>(n);
  }
  errno = saveErrno;
}

bool SaveSettings(int inFd, int outFd, ModeOptions options) {
  termios found{};
  if (tcgetattr(inFd, &found) != 0) return false;
  saved.in = inFd;
  saved.out = outFd;
  saved.found = found;
  saved.alternateScreen = options.alternateScreen;
  saved.cursorShapes = options.cursorShapes;
  saved.metaSendsEscape = options.metaSendsEscape;
  saved.plainOtherKeys = options.plainOtherKeys;
  termios raw = found;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VINTR] = _POSIX_VDISABLE;  // Ctrl-C and Ctrl-\ are keys
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 0;  // reads return what is there, at once
  raw.c_cc[VTIME] = 0;
  saved.raw = raw;
  return true;
}

void Enter() {
  if (saved.in < 0) return;
  const ModeSignalsHeld held;
  tcsetattr(saved.in, TCSANOW, &saved.raw);
  if (saved.alternateScreen) Write(kEnterScreen);
  Write(kEnterModes);
  if (saved.metaSendsEscape) Write(kMetaSendsEscape);
  if (saved.plainOtherKeys) Write(kPlainOtherKeys);
  if (mouseOn) Write(kMouseOn);
  taken = 1;
  ShowTitle();
}

void Leave() {
  if (!taken) return;
  GiveBack();
}

void LeaveForChild() {
  if (!taken || saved.in < 0) return;
  const ModeSignalsHeld held;
  taken = 0;
  Write(kMouseOff);
  Write(kResetModes);
  if (saved.cursorShapes) WriteCursorBack();
  if (saved.metaSendsEscape) Write(kMetaAsFound);
  if (saved.plainOtherKeys) Write(kOtherKeysAsSet);
  tcsetattr(saved.in, TCSADRAIN, &saved.found);
}

void RawOnChildScreen() {
  if (taken || saved.in < 0) return;
  tcsetattr(saved.in, TCSANOW, &saved.raw);
}

void GiveBack() {
  if (saved.in < 0) return;
  const ModeSignalsHeld held;
  const bool fromChild = !taken;
  taken = 0;
  Write(kMouseOff);
  GiveTitleBack();
  if (fromChild) Write(kChildModesOff);
  Write(kResetModes);
  if (saved.cursorShapes) WriteCursorBack();
  if (saved.metaSendsEscape) Write(kMetaAsFound);
  if (saved.plainOtherKeys) Write(kOtherKeysAsSet);
  Write(saved.alternateScreen ? kLeaveScreen : kClearScreen);
  tcsetattr(saved.in, TCSADRAIN, &saved.found);
}

bool Taken() { return taken != 0; }

void SetMouseReporting(bool on) {
  if (on == (mouseOn != 0)) return;
  const ModeSignalsHeld held;
  mouseOn = on ? 1 : 0;
  if (taken) Write(on ? kMouseOn : kMouseOff);
}

}  // namespace platform::terminal
