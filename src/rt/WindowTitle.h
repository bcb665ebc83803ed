#pragma once
// The entry a screen has under its cursor, named in the window title beside the program's
// own title, so that the host's real name of an 8.3 alias can be seen
// ("dosutil - C:\DOWNLO~1\HIDDEN~1 = .hidden19"). The 80 x 25 cells do not change.

#include <string>

namespace rt {

// Names the entry (a DOS path) in the title, with the host's own name of its last part
// where that differs from the alias; an empty path takes the entry away again.
void TitleEntry(const std::string& dosPath);

}  // namespace rt
