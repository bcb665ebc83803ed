#pragma once
// Sets the sixteen slots of the colour scheme from ScreenMode: "B&W" exactly selects the
// monochrome column, anything else (the empty text included) the colour one.

namespace ui {

void SelectColorScheme();

}  // namespace ui
