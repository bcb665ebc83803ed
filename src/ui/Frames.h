#pragma once
// Double-line frames and shadows. A shadowed box is ShadeRect over the box moved one row
// down and two columns right, then DrawDoubleFrame over the box in the current colour.
// Note the two orders: DrawDoubleFrame takes both rows first, ShadeRect the top-left corner.

namespace ui {

// A double frame over rows top-bottom and columns left-right (ends included), in the
// current colour; its inside is blanked in that colour.
void DrawDoubleFrame(int top, int bottom, int left, int right);

// Sets the attribute of every cell of the rectangle to colour, keeping the characters.
void ShadeRect(int top, int left, int bottom, int right, int colour);

}  // namespace ui
