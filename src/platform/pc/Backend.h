#pragma once
// A back end shows video memory and delivers input: the real terminal, or a script.

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class VideoMemory;

class Backend {
 public:
  virtual ~Backend() = default;

  // Shows the cells changed since the last call (the mouse pointer composed in).
  virtual void Present(const VideoMemory& video) = 0;
  // Who asks for input: a keyboard poll, a read of the mouse state, or the break check
  // between the lines of a batch file (which takes only input that is there already).
  enum class Reader { kKeyboard, kMouse, kBreakCheck };
  // Reads the input that is there, waiting up to timeoutMs for some (0: no wait;
  // idle::kUntilInput: until input comes, or the screen needs showing again).
  // Keys go to keyboard::Push, mouse reports to mouse::Input. True when anything came.
  virtual bool Pump(int timeoutMs, Reader reader) = 0;
  virtual void Beep() = 0;
  // Whether this back end can deliver mouse reports at all.
  virtual bool ReportsMouse() const = 0;
  // The window's title, where the terminal has one (the user's own comes back at the end).
  virtual void SetTitle(const std::string& title) { (void)title; }
  // The terminal for a child program, and back (everything set up again and repainted).
  virtual void HandOver() = 0;
  virtual void TakeBack() = 0;
  // When the screen a child program left still shows (nothing drawn since it ended): shows
  // prompt on its last row, takes one key, then takes the terminal back and repaints. False
  // when there is no such screen; the caller then asks on the module's own screen.
  virtual bool PauseOnChildScreen(std::string_view prompt) {
    (void)prompt;
    return false;
  }
  // Whether a child program handed the terminal writes on the screen the user sees (the
  // terminal, taken): its output is then read into video memory on the way, so that what
  // is drawn next goes on below it (interp/ChildTerminal.h).
  virtual bool ChildOutputOnScreen() const { return false; }
  // Gives the terminal back as it was found. Called once, at the end of the program.
  virtual void Stop() = 0;
};

void InstallBackend(std::unique_ptr<Backend> backend);
// The installed back end; a quiet null back end until one is installed.
Backend& CurrentBackend();
// Whether a back end is installed: the null one has no input, ever.
bool BackendInstalled();
// Stops and removes the installed back end (safe to call more than once).
void ShutdownBackend();

// Shows whatever changed in video memory now.
void PresentScreen();
// Calls a host program with the terminal handed over, and takes it back afterwards.
void HandOverTerminal();
void TakeBackTerminal();
bool PauseOnChildScreen(std::string_view prompt);
bool ChildOutputOnScreen();
void Beep();
void SetTerminalTitle(const std::string& title);
// An entry named after the program's title ("TITLE - ENTRY"), "" for none; the title is
// sent again with it. With titles off (--no-title) neither call sends anything.
void SetEntryTitle(const std::string& entry);
void SetTitlesEnabled(bool enabled);

}  // namespace platform
