/*
 * Writes text at the video cursor and reads answers from the keyboard. Output is cut into plain
 * runs and control characters, which move the cursor instead of drawing a glyph. The question
 * functions share one flag: a break at any of them sets it, and it stays set until it is taken.
 */
#include "platform/interp/InterpreterConsole.h"

#include <utility>

#include "platform/pc/KeyboardBuffer.h"
#include "platform/pc/TeletypeOutput.h"
#include "platform/pc/VideoMemory.h"

namespace platform {

namespace {

constexpr int kTabWidth = 8;
constexpr std::uint8_t kEnter = '\r';
constexpr std::uint8_t kBackspace = '\b';
constexpr std::string_view kBreakEcho = "^C";

bool breakNoted = false;

// A break typed at a question: "^C", a new line, and the note for the batch job.
void Broken() {
  TeletypeWriteLine(kBreakEcho);
  breakNoted = true;
}

void ControlCharacter(char c) {
  Cursor& cursor = Video().cursor();
  switch (c) {
    case '\r':
      cursor.col = 1;
      break;
    case '\n':
      TeletypeWriteLine({});
      break;
    case '\t':
      // One blank is written before the test, so a tab at a stop moves on a full width: from
      // column 1 to column 9, where (9 - 1) % 8 is 0.
      do TeletypeWrite(" ");
      while ((Video().cursor().col - 1) % kTabWidth != 0);
      break;
    case '\b':
      if (cursor.col > 1) --cursor.col;
      break;
    default:  // the bell
      break;
  }
}

bool IsControl(char c) { return c == '\r' || c == '\n' || c == '\t' || c == '\b' || c == '\a'; }

}  // namespace

// Plain characters wait in a run from start and go out in one call when a control character or the
// end of the text is reached.
void ConsoleWrite(std::string_view text) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsControl(text[i])) continue;
    TeletypeWrite(text.substr(start, i - start));
    ControlCharacter(text[i]);
    start = i + 1;
  }
  TeletypeWrite(text.substr(start));
}

void ConsoleLine(std::string_view text) { TeletypeWriteLine(text); }

bool PressAnyKey() {
  TeletypeWrite(kPressAnyKey);
  const PcKey key = keyboard::Wait();
  if (keyboard::IsBreakKey(key)) {
    Broken();
    return false;
  }
  TeletypeWriteLine({});
  return true;
}

char AskLetter(std::string_view question, std::string_view letters) {
  TeletypeWrite(question);
  for (;;) {
    const PcKey key = keyboard::Wait();
    if (keyboard::IsBreakKey(key)) {
      Broken();
      return 0;
    }
    const char letter = static_cast<char>(key.ascii >= 'a' && key.ascii <= 'z' ? key.ascii - 'a' + 'A' : key.ascii);
    // A key without a character has code 0, which is skipped because 0 is also the result for a
    // break. Keys outside letters are ignored without echo.
    if (letter != 0 && letters.find(letter) != std::string_view::npos) {
      TeletypeWriteLine(std::string(1, letter));
      return letter;
    }
  }
}

bool AskLine(std::string_view question, std::string& answer) {
  TeletypeWrite(question);
  answer.clear();
  for (;;) {
    const PcKey key = keyboard::Wait();
    if (keyboard::IsBreakKey(key)) {
      Broken();
      return false;
    }
    if (key.ascii == kEnter) {
      TeletypeWriteLine({});
      return true;
    }
    if (key.ascii == kBackspace) {
      // With nothing typed, Backspace must not eat into the question itself.
      if (answer.empty()) continue;
      answer.pop_back();
      Cursor& cursor = Video().cursor();
      if (cursor.col > 1) --cursor.col;
      Video().PutChar(cursor.row, cursor.col, ' ');
      continue;
    }
    if (key.ascii < ' ') continue;
    answer += static_cast<char>(key.ascii);
    TeletypeWrite(std::string(1, static_cast<char>(key.ascii)));
  }
}

// Reading clears the flag, so one break is reported once.
bool TakeNotedBreak() { return std::exchange(breakNoted, false); }

std::string GroupedNumber(std::uint64_t value) {
  std::string digits = std::to_string(value);
  // Commas go in from the right so that earlier positions stay valid: 1234567 gets one at 4, then
  // at 1. The index is signed because it can fall below zero.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

}  // namespace platform
