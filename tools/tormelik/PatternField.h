#pragma once
// The finder's pattern field: the look of the module's entry fields (black on white, the
// blinking block where the next character goes), the characters of a DOS name plus the
// wildcards "*" and "?", small letters taken as capitals. Enter ends it; Esc gives up.

#include <string>

namespace tormelik {

// On the current row from column; false when Esc was pressed.
bool PatternField(std::string& text, int column, int maxLength);

}  // namespace tormelik
