/*
 * Holds the one installed backend and passes the screen, terminal and sound calls on to it, or to
 * a backend that does nothing when none is installed. HandOverTerminal and TakeBackTerminal
 * enclose the time a child program has the terminal. The window title is kept here in two parts,
 * program and entry, which are joined when it is sent.
 */
#include "platform/pc/Backend.h"

#include "platform/pc/Idle.h"
#include "platform/pc/VideoMemory.h"

namespace platform {

namespace {

class NullBackend final : public Backend {
 public:
  void Present(const VideoMemory&) override {}
  bool Pump(int, Reader) override { return false; }
  void Beep() override {}
  bool ReportsMouse() const override { return false; }
  void HandOver() override {}
  void TakeBack() override {}
  void Stop() override {}
};

std::unique_ptr<Backend>& Installed() {
  static std::unique_ptr<Backend> backend;
  return backend;
}

}  // namespace

void InstallBackend(std::unique_ptr<Backend> backend) {
  // The old backend is stopped and destroyed before the new one takes its place. All of the screen
  // is then marked dirty, as the new backend has shown none of it.
  ShutdownBackend();
  Installed() = std::move(backend);
  Video().MarkAllDirty();
}

Backend& CurrentBackend() {
  static NullBackend none;
  return Installed() ? *Installed() : none;
}

bool BackendInstalled() { return Installed() != nullptr; }

void ShutdownBackend() {
  if (auto& backend = Installed()) {
    backend->Stop();
    backend.reset();
  }
}

void PresentScreen() {
  CurrentBackend().Present(Video());
  idle::NoteShown();
}
void HandOverTerminal() {
  PresentScreen();
  CurrentBackend().HandOver();
}
void TakeBackTerminal() {
  // The child may have drawn over the screen, so everything is marked before the final present.
  Video().MarkAllDirty();
  CurrentBackend().TakeBack();
  PresentScreen();
}
bool PauseOnChildScreen(std::string_view prompt) { return CurrentBackend().PauseOnChildScreen(prompt); }
bool ChildOutputOnScreen() { return CurrentBackend().ChildOutputOnScreen(); }
void Beep() { CurrentBackend().Beep(); }
namespace {

struct WindowTitle {
  bool enabled = true;
  std::string program = "dosutil";
  std::string entry;
};

WindowTitle& Title() {
  static WindowTitle title;
  return title;
}

void SendTitle() {
  const WindowTitle& title = Title();
  if (!title.enabled) return;
  CurrentBackend().SetTitle(title.entry.empty() ? title.program : title.program + " - " + title.entry);
}

}  // namespace

void SetTerminalTitle(const std::string& title) {
  Title().program = title;
  SendTitle();
}

void SetEntryTitle(const std::string& entry) {
  // Taking away an entry that was never shown leaves the terminal's title alone.
  if (entry.empty() && Title().entry.empty()) return;
  Title().entry = entry;
  SendTitle();
}

// Only the flag changes and nothing is sent; titles set while it is off are still recorded, and
// the next one set after it is on again goes out with both parts.
void SetTitlesEnabled(bool enabled) { Title().enabled = enabled; }

}  // namespace platform
