#pragma once
// One-line entry fields on the current row: a blinking block (178 in CursorColor) on the
// first free place, keys that are not accepted dropped without a sound, a beep when the
// field is full or Backspace finds it empty, Enter to end. There is no Esc: an empty text
// is how the callers' users cancel.
//
// The first draw is in the caller's colour, every later one black on white, and black on
// white is the colour left behind.

#include <string>

namespace ui {

// Reads a name: blank, ".", "_", "!", "-", "#$%&'()", "@", A-Z and 0-9; small letters are
// taken as capitals. text is emptied first; maxLength 1-79 from column on the current row.
// A one-character field returns as soon as a character is accepted (Enter first: empty).
void EntryField(std::string& text, const int& column, const int& maxLength);

// The same for a password: every character from blank to "z" as typed, shown masked.
void PasswordField(std::string& text, const int& column, const int& maxLength);

// The character PasswordField shows for each typed one.
inline constexpr char kPasswordMask = '*';

}  // namespace ui
