#include "ui/EntryField.h"

#include "rt/Console.h"
#include "rt/Keyboard.h"
#include "rt/UCase.h"
#include "ui/ColorScheme.h"

namespace ui {

namespace {

constexpr char kEnter = 13, kBackspace = 8;
constexpr char kCursorBlock = '\xB2';

// What a field accepts, and how it shows and stores what it took.
struct FieldKind {
  bool (*accepts)(unsigned char ch);
  bool capitals;  // small letters stored as capitals
  bool masked;    // each character shown as kPasswordMask
};

bool NameCharacter(unsigned char ch) {
  return ch == ' ' || ch == '.' || ch == '_' || ch == '!' || ch == '-' || (ch >= '#' && ch <= ')') ||
         (ch >= '@' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

bool PasswordCharacter(unsigned char ch) { return ch >= ' ' && ch <= 'z'; }

constexpr FieldKind kNameField{NameCharacter, true, false};
constexpr FieldKind kPasswordField{PasswordCharacter, false, true};

void DrawField(const FieldKind& kind, const std::string& text, int row, int column, int maxLength) {
  const int length = static_cast<int>(text.size());
  rt::Locate(row, column);
  rt::Print(kind.masked ? std::string(text.size(), kPasswordMask) : text);
  rt::Print(std::string(static_cast<std::size_t>(maxLength - length), ' '));
  if (length < maxLength) {
    rt::Locate(row, column + length);
    rt::Color(CursorColor, kBlack);
    rt::Print(std::string(1, kCursorBlock));
  }
  rt::Color(kBlack, kWhite);
}

// Polls until a key the field accepts comes: Enter, Backspace or one of its characters
// (in capitals where the field takes them so).
char NextAcceptedKey(const FieldKind& kind) {
  for (;;) {
    const std::string key = rt::Inkey();
    if (key.size() != 1) continue;  // nothing yet, or an extended key
    unsigned char ch = static_cast<unsigned char>(key[0]);
    if (kind.capitals) ch = rt::UCase(ch);
    if (ch == kEnter || ch == kBackspace || kind.accepts(ch)) return static_cast<char>(ch);
  }
}

void RunField(const FieldKind& kind, std::string& text, int column, int maxLength) {
  const int row = rt::CursorRow();
  text.clear();
  for (;;) {
    DrawField(kind, text, row, column, maxLength);
    const int length = static_cast<int>(text.size());
    if (length >= maxLength && length <= 1) return;
    const char key = NextAcceptedKey(kind);
    if (key == kEnter) return;
    if (key == kBackspace) {
      if (text.empty()) {
        rt::Beep();
      } else {
        text.pop_back();
      }
      continue;
    }
    text += key;
    if (static_cast<int>(text.size()) > maxLength) {
      rt::Beep();
      text.pop_back();
    }
  }
}

}  // namespace

void EntryField(std::string& text, const int& column, const int& maxLength) {
  RunField(kNameField, text, column, maxLength);
}

void PasswordField(std::string& text, const int& column, const int& maxLength) {
  RunField(kPasswordField, text, column, maxLength);
}

}  // namespace ui
