#pragma once
// The finder's file-spec field: the look of the module's entry fields (black on white, the
// blinking block where the next character goes), the characters of a DOS name plus the
// wildcards "*" and "?", small letters taken as capitals. Enter ends it; Esc gives up.

#include <string>

namespace tormelik {

// On the current row from column; false when Esc was pressed.
bool SpecField(std::string& text, int column, int maxLength);

}  // namespace tormelik
