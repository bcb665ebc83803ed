#pragma once
// The backdrop: the whole screen filled with character 176 in FrameColor, and the banner
// in its shadowed frame on rows 21-23. Leaves TitleColor as the current colour.

namespace ui {

void DrawBackdrop();

}  // namespace ui
