#pragma once
// How many cells a character takes on a terminal, by the rule terminals follow (the
// East Asian Wide and Fullwidth characters two, combining marks and format characters
// none, the rest one; the ambiguous ones one, as outside East Asian locales), from tables
// of this program's own, so that the answer is the same on every machine whatever its
// locales. And the accented letters a combining mark makes of a letter.

namespace platform {

// 0, 1 or 2.
int CellsOf(char32_t cp);

// The precomposed letter a base letter and a combining accent make (é of e and U+0301),
// or 0 where there is none (of the accents grave, acute, circumflex, tilde, diaeresis,
// ring and cedilla on the Latin-1 letters).
char32_t Composed(char32_t base, char32_t mark);

}  // namespace platform
