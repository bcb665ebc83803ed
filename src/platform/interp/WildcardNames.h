#pragma once
// The new name a wildcard target gives a file, as REN and COPY make it: in the name (eight
// places) and the extension (three), a "?" keeps the source's character at that place, a
// "*" the rest of the source's part, any other character stands for itself ("*.BAK" makes
// NOTES.TXT NOTES.BAK, "A?C.*" makes XYZ.TXT AYC.TXT).

#include <string>
#include <string_view>

namespace platform {

std::string MapWildcardName(std::string_view name, std::string_view pattern);

// Whether the pattern matches every name ("*.*", "????????.???").
bool MatchesEveryName(std::string_view pattern);

}  // namespace platform
