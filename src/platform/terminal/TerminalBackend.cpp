#include "platform/terminal/TerminalBackend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/pc/EndHold.h"
#include "platform/pc/Idle.h"
#include "platform/terminal/KeyDecoder.h"
#include "platform/pc/KeyboardBuffer.h"
#include "platform/pc/MouseDriver.h"
#include "platform/terminal/TerminalCapabilities.h"
#include "platform/terminal/TerminalModes.h"
#include "platform/terminal/TerminalOutput.h"
#include "platform/terminal/TerminalQueries.h"
#include "platform/terminal/TerminalSignals.h"
#include "platform/terminal/TerminalWake.h"
#include "platform/pc/VideoMemory.h"

namespace platform {

namespace {

constexpr int kInFd = STDIN_FILENO;
constexpr int kOutFd = STDOUT_FILENO;
// How long the terminal has to answer the start's questions; every terminal answers the
// last one (the device attributes) at once.
constexpr int kAnswerWaitMs = 300;

ScreenImage Compose(const VideoMemory& video) {
  ScreenImage image;
  for (int r = 1; r <= kScreenRows; ++r)
    std::copy_n(video.Row(r), kScreenCols, &image.At(r, 1));
  image.cursor = video.cursor();
  int row = 0, col = 0;
  if (mouse::PointerShown(row, col)) image.At(row, col) = mouse::UnderPointer(image.At(row, col));
  return image;
}

void Send(const std::string& bytes) {
  if (!bytes.empty()) terminal::WriteAll(bytes.data(), bytes.size());
}

class TerminalBackend final : public Backend {
 public:
  explicit TerminalBackend(const TerminalCapabilities& caps)
      : caps_(caps),
        painter_(caps.brightForegrounds ? BrightColours::kAixterm : BrightColours::kBold, caps.cursorShapes),
        decoder_(caps.linuxConsole ? KeyVariant::kLinuxConsole
                 : caps.stKeys     ? KeyVariant::kSt
                                   : KeyVariant::kXterm) {
    // The settings as found at start, before any child program the interpreter runs could
    // change them: they are what the terminal goes back to, whenever it is first taken.
    settingsSaved_ = terminal::SaveSettings(kInFd, kOutFd, ModeOptions());
  }

  void Present(const VideoMemory& video) override {
    if (childScreen_) {
      // The child's screen stays until the module draws something over it.
      if (video.generation() != childGeneration_) ResumeFromChild();
      return;
    }
    if (!terminal::Taken()) return;  // not before the program asks for input
    TakeSignals();
    if (tooSmall_) return;
    if (!forced_ && video.generation() == shownGeneration_) return;
    forced_ = false;
    Send(painter_.Paint(Compose(video)));
    shownGeneration_ = video.generation();
    // The diff against the last-sent copy decides what goes out; the screen's own changed
    // ranges only tell the idle logic that something is waiting to be shown.
    if (&video == &Video()) Video().MarkShown();
  }

  bool Pump(int timeoutMs, Reader reader) override {
    if (stopped_) return false;
    if (!everTaken_) {
      // The terminal is taken when the module first asks for a key, with the screen as it
      // then stands; a mouse read before that finds nothing.
      if (reader == Reader::kMouse) return false;
      TakeOver();
    }
    // The look for a break key between a batch job's lines leaves a child's screen alone.
    if (childScreen_ && reader == Reader::kBreakCheck) {
      ReadAvailable();
      decoder_.Expire(idle::NowMs());
      return Deliver();
    }
    if (childScreen_) ResumeFromChild();
    if (!terminal::Taken()) {  // handed over to a child: its input is not ours to read
      ::poll(nullptr, 0, timeoutMs < 0 ? idle::kLongestShortWaitMs : timeoutMs);
      return false;
    }
    SyncMouseReporting();
    TakeSignals();
    pollfd fds[2] = {{kInFd, POLLIN, 0}, {terminal::WakeFd(), POLLIN, 0}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    const int ready = ::poll(fds, count, WaitLimit(timeoutMs, count == 2));
    if (ready > 0 && fds[0].revents != 0) {
      // Readable with nothing to read, or a hang-up: the terminal is gone.
      const bool gotBytes = (fds[0].revents & POLLIN) && ReadAvailable() > 0;
      if (!gotBytes) HungUp();
    }
    if (ready > 0 && count == 2 && fds[1].revents != 0) terminal::DrainWake();
    decoder_.Expire(idle::NowMs());
    // What was read here is dropped or delivered by the size checked before the read; a
    // resize that came meanwhile is taken at the next call.
    return Deliver();
  }

  void Beep() override {
    if (terminal::Taken()) Send("\a");
  }

  bool ReportsMouse() const override { return caps_.xtermMouse; }

  // The Linux console has no title and would show the sequence's text.
  void SetTitle(const std::string& title) override {
    if (!caps_.linuxConsole) terminal::SetTitle(title.c_str());
  }

  // The child gets the screen as the module left it, the cursor where the module's is.
  void HandOver() override {
    if (childScreen_) ResumeFromChild();
    if (!terminal::Taken()) return;
    Present(Video());
    terminal::LeaveForChild();
    const Cursor& cursor = Video().cursor();
    Send("\x1b[" + std::to_string(cursor.row) + ";" + std::to_string(cursor.col) + "H");
    handedOver_ = true;
  }

  void TakeBack() override {
    if (!handedOver_) return;
    handedOver_ = false;
    decoder_.ReleaseButtons();  // a release meanwhile was not reported
    // What the child printed stays on the screen until the module draws or waits for a
    // key; keys are read meanwhile, not echoed.
    terminal::RawOnChildScreen();
    childScreen_ = true;
    childGeneration_ = Video().generation();
  }

  bool PauseOnChildScreen(std::string_view prompt) override {
    if (!childScreen_ || Video().generation() != childGeneration_) return false;
    ShowPromptOnLastRow(prompt);
    WaitForKeyOnChildScreen();
    ResumeFromChild();
    return true;
  }

  bool ChildOutputOnScreen() const override { return everTaken_ && !stopped_; }

  void Stop() override {
    if (stopped_) return;
    stopped_ = true;
    if (childScreen_) {
      terminal::GiveBack();
      terminal::RemoveSignalHandlers();
    } else if (everTaken_) {
      terminal::Leave();
      terminal::RemoveSignalHandlers();
    } else {
      // Never took the terminal: what the program printed stays, as plain lines.
      Send(PlainScreenText(Video()));
      terminal::ReleaseKeyboardSignals(false);
    }
  }

 private:
  terminal::ModeOptions ModeOptions() const {
    return terminal::ModeOptions{caps_.alternateScreen, caps_.cursorShapes, caps_.xtermMeta, caps_.xtermMeta};
  }

  // How long a wait may last: the module's limit, or less while a lone Esc waits for what
  // may follow it. Waiting until input needs the wake-up pipe, so that a resize or a resume
  // cannot be missed.
  int WaitLimit(int timeoutMs, bool canWake) {
    if (timeoutMs < 0 && !canWake) timeoutMs = idle::kLongestShortWaitMs;
    if (!decoder_.Holding()) return timeoutMs;
    const int expiry = decoder_.MsUntilExpiry(idle::NowMs());
    return timeoutMs < 0 ? expiry : std::min(timeoutMs, expiry);
  }

  void TakeOver() {
    everTaken_ = true;
    terminal::OpenWakePipe();
    pc::WakeOnEndRequest(terminal::WakeUp);
    if (!settingsSaved_) {
      HungUp();
      return;
    }
    terminal::InstallSignalHandlers();
    SyncMouseReporting();
    terminal::Enter();
    AskWhatToGiveBack();
    // Ctrl-C and Ctrl-\ typed before the terminal was raw are keys all the same.
    decoder_.Feed(terminal::ReleaseKeyboardSignals(true), idle::NowMs());
    Repaint();
  }

  // Once, when the terminal is first taken: the cursor's style and the window's title as
  // found, where they are to be put back and the terminal can say. Keys typed meanwhile
  // are read as keys.
  void AskWhatToGiveBack() {
    const bool askCursor = caps_.cursorShapes;
    const bool askTitle = caps_.title == TitleHandling::kAsk;
    terminal::TerminalAnswers answers;
    if (askCursor || askTitle) answers = terminal::AskTerminal(kInFd, kOutFd, askCursor, askTitle, kAnswerWaitMs);
    if (answers.cursorStyle >= 0) {
      terminal::SetCursorStyleBack(("\x1b[" + std::to_string(answers.cursorStyle) + " q").c_str());
    } else if (!caps_.cursorReset.empty()) {
      terminal::SetCursorStyleBack(caps_.cursorReset.c_str());
    }
    if (caps_.title == TitleHandling::kStack) {
      terminal::SetTitleBack(terminal::TitleBack::kStack);
    } else if (askTitle && answers.titleReported && !answers.title.empty()) {
      terminal::SetTitleBack(terminal::TitleBack::kSetFound, answers.title.c_str());
    } else {
      terminal::SetTitleBack(terminal::TitleBack::kNone);
    }
    decoder_.Feed(answers.rest, idle::NowMs());
  }

  void ResumeFromChild() {
    childScreen_ = false;
    terminal::Enter();
    Repaint();
  }

  // On the terminal's own last row (the child wrote on all of it), after a line end: text
  // the child left on the last row moves up rather than being covered.
  void ShowPromptOnLastRow(std::string_view prompt) {
    winsize ws{};
    const int rows = ::ioctl(kOutFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 ? ws.ws_row : kScreenRows;
    Send("\r\n\x1b[" + std::to_string(rows) + ";1H\x1b[0m\x1b[2K" + std::string(prompt) + "\x1b[?25h");
  }

  // One key, taken; what was typed after it stays for the module.
  void WaitForKeyOnChildScreen() {
    for (;;) {
      pollfd fds[2] = {{kInFd, POLLIN, 0}, {terminal::WakeFd(), POLLIN, 0}};
      const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
      const int ready = ::poll(fds, count, WaitLimit(-1, count == 2));
      if (ready > 0 && fds[0].revents != 0) {
        const bool gotBytes = (fds[0].revents & POLLIN) && ReadAvailable() > 0;
        if (!gotBytes) {
          HungUp();
          return;  // no key will come
        }
      }
      if (ready > 0 && count == 2 && fds[1].revents != 0) terminal::DrainWake();
      decoder_.Expire(idle::NowMs());
      std::vector<InputEvent> events = decoder_.TakeEvents();
      const auto key = std::find_if(events.begin(), events.end(),
                                    [](const InputEvent& e) { return e.kind == InputEvent::Kind::kKey; });
      if (key == events.end()) continue;
      for (auto rest = key + 1; rest != events.end(); ++rest) {
        if (rest->kind == InputEvent::Kind::kKey) keyboard::Push(rest->key);
      }
      return;
    }
  }

  void Repaint() {
    CheckSize();
    forced_ = true;
    painter_.Invalidate();
    Present(Video());
  }

  void CheckSize() {
    winsize ws{};
    int rows = kScreenRows, cols = kScreenCols;
    if (::ioctl(kOutFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      rows = ws.ws_row;
      cols = ws.ws_col;
    }
    painter_.SetOutsideArea(caps_.backColourErase, rows, cols);
    const bool wasSmall = tooSmall_;
    tooSmall_ = rows < kScreenRows || cols < kScreenCols;
    if (tooSmall_ && terminal::Taken()) Send(SizeNotice(rows, cols));
    if (wasSmall && !tooSmall_) {
      // A lone Esc typed while the notice showed is still held: it goes with the rest.
      decoder_.Expire(idle::NowMs() + 1000);
      decoder_.TakeEvents();
    }
  }

  // After a resize or a resume the whole screen goes out again, at the next showing: the
  // module may be in the middle of drawing. The size is checked before input is read, so
  // that nothing typed while the window is too small reaches the module.
  void TakeSignals() {
    const bool resumed = terminal::TakeResumed();
    const bool resized = terminal::TakeResized();
    if ((resumed || resized) && terminal::Taken()) {
      CheckSize();
      forced_ = true;
      painter_.Invalidate();
    }
  }

  void SyncMouseReporting() { terminal::SetMouseReporting(mouse::Present()); }

  // Reads all that is there; returns the number of bytes.
  std::size_t ReadAvailable() {
    char buffer[4096];
    std::size_t total = 0;
    for (;;) {
      const ssize_t n = ::read(kInFd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      total += static_cast<std::size_t>(n);
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), idle::NowMs());
      if (n < static_cast<ssize_t>(sizeof buffer)) break;
    }
    return total;
  }

  // Without its terminal the program cannot go on: end as a hang-up ends it, also when
  // hang-ups are ignored (nohup), rather than poll a dead terminal for ever. Under a hold
  // (a file half written: pc/EndHold.h), ignored or not, it returns: the wait for input
  // ends, the holder stops where every file is whole, and the program then ends so.
  void HungUp() {
    std::raise(SIGHUP);
    if (pc::HoldEndOfInput(128 + SIGHUP)) return;
    std::exit(128 + SIGHUP);
  }

  // Hands the decoded input to the keyboard buffer and the mouse driver; while the window
  // is too small to show the screen, nobody sees what it would do, so it is dropped.
  bool Deliver() {
    const std::vector<InputEvent> events = decoder_.TakeEvents();
    if (tooSmall_) return false;
    for (const InputEvent& e : events) {
      if (e.kind == InputEvent::Kind::kKey) {
        keyboard::Push(e.key);
      } else {
        mouse::Input(e.row, e.col, e.buttons);
        idle::NoteInput();
      }
    }
    return !events.empty();
  }

  TerminalCapabilities caps_;
  TerminalPainter painter_;
  KeyDecoder decoder_;
  std::uint64_t shownGeneration_ = 0;
  bool forced_ = true;
  bool settingsSaved_ = false;
  bool everTaken_ = false;
  bool handedOver_ = false;
  bool childScreen_ = false;  // handed back, the child's screen still showing
  std::uint64_t childGeneration_ = 0;
  bool stopped_ = false;
  bool tooSmall_ = false;
};

}  // namespace

std::unique_ptr<Backend> MakeTerminalBackend(std::string& error, BrightChoice bright) {
  if (!::isatty(kInFd) || !::isatty(kOutFd)) {
    error = "standard input and output must be a terminal (for a scripted run set DOSUTIL_HEADLESS)";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::string(term) == "dumb") {
    error = "TERM names no terminal that can show the screen (set TERM, e.g. TERM=xterm-256color)";
    return nullptr;
  }
  TerminalCapabilities caps = QueryTerminalCapabilities(term, std::getenv("COLORTERM"), EnvironmentTerminalHints());
  if (bright != BrightChoice::kAuto) caps.brightForegrounds = bright == BrightChoice::kBright;
  return std::make_unique<TerminalBackend>(caps);
}

}  // namespace platform
