#pragma once
// The one-line field editor that works in place in the screen's cell memory.

#include <cstdint>
#include <string>

namespace dos {

// Exit codes on entry that take up the field of the previous edit again: with the cursor
// where that edit ended, or at the given column (kept inside the field).
inline constexpr int kResumeAtEnd = 1;
inline constexpr int kResumeAtColumn = 2;

// Edits `text` in a field of its width at (row, column), in the edit attribute; returns
// when a key ends the edit. Afterwards `text` holds the field's characters (blanks
// included), `length` the position of its last non-blank character (0 when blank),
// `exitCode` the key that ended it (its code for a control character or a character typed
// into the last cell, minus the scan code for an extended key), and the field is shown in
// the exit attribute. `numbersOnly` = 1 accepts only digits, "-", "+", ".", "E" and "e";
// `capitals` = 1 stores letters a-z as A-Z. An empty text returns at once, writing nothing.
void FieldEditor(std::string& text, int& length, int& exitCode, int numbersOnly, int capitals,
                 std::uint8_t exitAttribute, std::uint8_t editAttribute, int row, int column);

}  // namespace dos
