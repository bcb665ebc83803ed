#pragma once
// Taking the terminal and giving it back: its settings as found, raw mode, the alternate
// screen, the cursor, autowrap and mouse reporting. Leave and Enter are async-signal-safe
// (only tcsetattr and write on data prepared beforehand), so the signal handlers use them.

namespace platform::terminal {

struct ModeOptions {
  bool alternateScreen = true;  // otherwise the screen is cleared when left
  bool cursorShapes = false;    // the cursor's shape was set: back to the terminal's own
  bool metaSendsEscape = false; // xterm's Meta and Alt send Esc and the key meanwhile
  bool plainOtherKeys = false;  // xterm's modifyOtherKeys off meanwhile (Ctrl-A as 1)
};

// Remembers the settings of the terminal on inFd/outFd as they are now. False when they
// cannot be read (not a terminal).
bool SaveSettings(int inFd, int outFd, ModeOptions options);
// Raw input (no echo, no line editing, no Ctrl-C or Ctrl-\ signals; Ctrl-Z still suspends),
// the alternate screen, the cursor hidden, autowrap off, mouse reporting if set, and the
// key modes of the options.
void Enter();
// Everything as found: mouse and key modes off, colours reset, cursor shown, the alternate
// screen left, the saved settings back.
void Leave();
bool Taken();
// For a child program: everything as found but the screen, which stays the alternate one
// with what it shows. The child writes on the module's screen, as a program the module
// starts on the PC does (on the cleared screen where the module cleared it first, beside
// a "Please wait" where it drew one), and the shell's own screen stays as it was until
// the program ends. GiveBack still leaves the alternate screen, should the program be
// ended meanwhile.
void LeaveForChild();
// After a child program, while its screen still shows: raw input as when taken (keys are
// read, not echoed), nothing else changed. Still handed over for Leave and GiveBack.
void RawOnChildScreen();
// As Leave, also when the terminal is handed over to a child that may have changed its
// modes and settings: everything is put back as found. Async-signal-safe.
void GiveBack();

// Mouse reporting (1000, 1002, 1003 with 1006) while the terminal is taken.
void SetMouseReporting(bool on);

// The window's title while the terminal is taken. How the user's own comes back whenever
// the terminal is left (a child program, the end, a signal): kStack, saved on the title
// stack (xterm's CSI 22 t and 23 t) where the terminal is known to have one; kSetFound,
// set again to the title the terminal reported; kNone, where neither is possible, no title
// is set at all. Until SetTitleBack says which, nothing is sent. Control characters of the
// text are dropped.
enum class TitleBack { kNone, kStack, kSetFound };
void SetTitleBack(TitleBack how, const char* found = "");
void SetTitle(const char* title);

// What puts the cursor's style back as found (CSI n SP q), sent on leaving where the
// cursor's shape was set; by default CSI 0 SP q, the terminal's default style.
void SetCursorStyleBack(const char* bytes);

// Writes all of data to the terminal; async-signal-safe.
void WriteAll(const char* data, unsigned long size);

}  // namespace platform::terminal
