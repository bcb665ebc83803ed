#pragma once
// Reading the in-process screen and feeding keys, for the toolkit's unit tests.

#include <string>

#include "platform/pc/KeyboardBuffer.h"
#include "platform/pc/VideoMemory.h"
#include "ui/ColorScheme.h"

namespace uitest {

// The characters of `length` cells from (row, col), as code page 437 bytes.
inline std::string Chars(int row, int col, int length) {
  std::string text;
  for (int c = col; c < col + length; ++c) text += static_cast<char>(platform::Video().At(row, c).ch);
  return text;
}

inline int Attr(int row, int col) { return platform::Video().At(row, col).attr; }

// True when every cell of the run has this attribute.
inline bool AttrRun(int row, int col, int length, int attr) {
  for (int c = col; c < col + length; ++c)
    if (Attr(row, c) != attr) return false;
  return true;
}

inline void Key(char ascii) { platform::keyboard::Push({static_cast<std::uint8_t>(ascii), 0}); }
inline void ExtendedKey(std::uint8_t scan) { platform::keyboard::Push({0, scan}); }

// The colour scheme's values, so that a slot mixed up with another shows.
inline void UseColourScheme() {
  const int values[ui::kColorSlots + 1] = {0, 31, 30, 15, 14, 13, 4, 12, 11, 10, 9, 6, 1, 3, 5, 31, 14};
  for (int slot = 0; slot <= ui::kColorSlots; ++slot) ui::ColorScheme[slot] = values[slot];
}

inline void ClearScreen(std::uint8_t ch = ' ', std::uint8_t attr = 0x07) {
  platform::keyboard::Clear();
  platform::Video().Fill(platform::Cell{ch, attr});
}

}  // namespace uitest

#include <deque>
#include <functional>
#include <memory>

#include "platform/pc/Backend.h"
#include "platform/pc/MouseDriver.h"

namespace uitest {

// A back end that feeds scripted steps in order and reports a mouse. A keyboard poll on an
// empty buffer takes the next step when it is a keyboard step, a read of the mouse state
// when it is a mouse step; otherwise they find nothing new. With onlyWaitingPolls, a
// keyboard step goes only to a poll that may wait, never to a quick look at the keyboard
// between two pieces of work, so that the step runs on the screen the program waits on.
// When the steps run out a keyboard poll gets Esc, and the run is marked, so a test never
// hangs.
class ScriptedInput final : public platform::Backend {
 public:
  struct Step {
    bool mouse = false;
    std::function<void()> run;
  };
  explicit ScriptedInput(std::deque<Step> steps, bool onlyWaitingPolls = false)
      : steps_(std::move(steps)), onlyWaitingPolls_(onlyWaitingPolls) {}

  void Present(const platform::VideoMemory&) override {}
  bool Pump(int timeoutMs, Reader reader) override {
    const bool mouseStep = !steps_.empty() && steps_.front().mouse;
    if ((reader == Reader::kMouse) != mouseStep) return false;
    if (!mouseStep && onlyWaitingPolls_ && timeoutMs == 0) return false;
    if (steps_.empty()) {
      platform::keyboard::Push({27, 0});
      *ranOut_ = true;
      return true;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step.run();
    return true;
  }
  void Beep() override {}
  bool ReportsMouse() const override { return true; }
  void HandOver() override {}
  void TakeBack() override {}
  void Stop() override {}

  std::shared_ptr<bool> ranOut() const { return ranOut_; }

 private:
  std::deque<Step> steps_;
  bool onlyWaitingPolls_;
  std::shared_ptr<bool> ranOut_ = std::make_shared<bool>(false);
};

using Step = ScriptedInput::Step;

inline Step PressKey(char ascii) {
  return {false, [ascii] { platform::keyboard::Push({static_cast<std::uint8_t>(ascii), 0}); }};
}
inline Step PressExtended(std::uint8_t scan) {
  return {false, [scan] { platform::keyboard::Push({0, scan}); }};
}
// The pointer over (row, col) with these buttons down (0 = released).
inline Step Mouse(int row, int col, int buttons) {
  return {true, [=] { platform::mouse::Input(row, col, buttons); }};
}
// A mouse read that finds nothing new.
inline Step MouseStill() { return {true, [] {}}; }
// A keyboard poll that finds nothing.
inline Step Nothing() { return {false, [] {}}; }
// Runs a check of the screen at this point of the script (at a keyboard poll).
inline Step Look(std::function<void()> check) { return {false, std::move(check)}; }

}  // namespace uitest
