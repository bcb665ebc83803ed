/*
 * Edits a string in place on the screen: each pass redraws the field, waits for an accepted key
 * and applies it, until Enter or Esc. The caller's string is the working buffer, so changes made
 * before Esc stay in it.
 */
#include "PatternField.h"

#include "rt/Console.h"
#include "rt/Keyboard.h"
#include "rt/UCase.h"
#include "ui/ColorScheme.h"

namespace tormelik {

namespace {

constexpr char kEnter = 13, kBackspace = 8, kEsc = 27;
constexpr char kCursorBlock = '\xB2';

// Keys are tested after UCase, so small letters need no range of their own.
bool SpecCharacter(unsigned char ch) {
  return ch == '*' || ch == '?' || ch == '.' || ch == '_' || ch == '!' || ch == '-' || (ch >= '#' && ch <= ')') ||
         (ch >= '@' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

void Draw(const std::string& text, int row, int column, int maxLength) {
  rt::Locate(row, column);
  rt::Color(ui::kBlack, ui::kWhite);
  // The spaces wipe the character and block left by a backspace. Text must not exceed maxLength,
  // or the unsigned subtraction wraps.
  rt::Print(text + std::string(static_cast<std::size_t>(maxLength) - text.size(), ' '));
  // A full field has no cell left for the block.
  if (static_cast<int>(text.size()) < maxLength) {
    rt::Locate(row, column + static_cast<int>(text.size()));
    rt::Color(ui::CursorColor, ui::kBlack);
    rt::Print(std::string(1, kCursorBlock));
  }
}

char NextKey() {
  for (;;) {
    const std::string key = rt::Inkey();
    if (key.size() != 1) continue;
    const auto ch = rt::UCase(static_cast<unsigned char>(key[0]));
    if (ch == kEnter || ch == kBackspace || ch == kEsc || SpecCharacter(ch)) return static_cast<char>(ch);
  }
}

}  // namespace

bool PatternField(std::string& text, int column, int maxLength) {
  const int row = rt::CursorRow();
  for (;;) {
    Draw(text, row, column, maxLength);
    const char key = NextKey();
    if (key == kEnter) return true;
    if (key == kEsc) return false;
    if (key == kBackspace) {
      if (text.empty()) {
        rt::Beep();
      } else {
        text.pop_back();
      }
    } else if (static_cast<int>(text.size()) < maxLength) {
      text += key;
    } else {
      rt::Beep();
    }
  }
}

}  // namespace tormelik
