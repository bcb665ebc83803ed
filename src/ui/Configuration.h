#pragma once
// The values read from CONFIG.IFO at start and the home directory made from them. Fixed for
// the whole run once start-up has read them; the error trap and several commands change back
// to HomePath after working elsewhere.

#include <string>

namespace ui {

inline std::string HomeDrive;   // "C:"
inline std::string HomeDir;     // below the root of HomeDrive, without a leading backslash
inline std::string ScreenMode;  // "B&W" selects the monochrome colour scheme
inline std::string HomePath;    // HomeDrive + "\" + HomeDir

// Reads the four items of CONFIG.IFO from the current directory into HomeDrive, HomeDir,
// ScreenMode (the fourth is discarded) and sets HomePath. Items that cannot be read stay
// empty; every failure goes to the error trap.
void ReadConfiguration();

}  // namespace ui
