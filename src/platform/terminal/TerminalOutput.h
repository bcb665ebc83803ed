#pragma once
// The bytes that bring a terminal from what it showed last to a new screen image: only the
// cells that differ, the cheapest cursor moves between them, only the colour parameters
// that change. No terminal is touched here; the back end writes the result in one go.

#include <array>
#include <cstdint>
#include <string>

#include "platform/pc/VideoMemory.h"

namespace platform {

// What the terminal is to show: the cells (mouse pointer already composed in) and the cursor.
struct ScreenImage {
  std::array<Cell, kScreenRows * kScreenCols> cells{};
  Cursor cursor{};
  Cell& At(int row, int col) { return cells[static_cast<std::size_t>(row - 1) * kScreenCols + (col - 1)]; }
  const Cell& At(int row, int col) const {
    return cells[static_cast<std::size_t>(row - 1) * kScreenCols + (col - 1)];
  }
};

// How bright foregrounds are shown: SGR 90-97 where the terminal has them, bold with 30-37
// elsewhere (TerminalCapabilities.h says which).
enum class BrightColours { kAixterm, kBold };

class TerminalPainter {
 public:
  // cursorShapes: the terminal takes CSI n SP q, so the cursor's shape follows the PC's
  // (a block when it covers three scan lines or more, otherwise an underline).
  explicit TerminalPainter(BrightColours bright, bool cursorShapes = false)
      : bright_(bright), cursorShapes_(cursorShapes) {}

  // The next Paint repaints everything: the screen's contents, colours and cursor are unknown.
  void Invalidate() { valid_ = false; }
  // A terminal without back-colour erase (terminfo's bce) erases in its own background,
  // not the one set: there the window beyond 80 x 25, rows by cols, is painted with black
  // blanks at each full repaint.
  void SetOutsideArea(bool erasesInBlack, int rows, int cols) {
    erasesInBlack_ = erasesInBlack;
    windowRows_ = rows;
    windowCols_ = cols;
  }
  // The bytes to send for the image; empty when the terminal shows it already.
  std::string Paint(const ScreenImage& image);

 private:
  struct Pen {
    int fg = 0;  // ANSI colour 0-7
    bool bright = false;
    int bg = 0;
    bool blink = false;
    bool operator==(const Pen&) const = default;
  };
  static Pen PenFor(std::uint8_t attr);
  void SetPen(std::string& out, const Pen& pen);
  void MoveTo(std::string& out, int row, int col, const ScreenImage& image);
  void SetCursorVisible(std::string& out, bool visible);
  void SetCursorShape(std::string& out, const Cursor& cursor);
  void PaintOutsideArea(std::string& out);

  BrightColours bright_;
  bool cursorShapes_;
  bool valid_ = false;
  bool erasesInBlack_ = true;
  int windowRows_ = kScreenRows;
  int windowCols_ = kScreenCols;
  ScreenImage sent_{};
  bool penKnown_ = false;
  Pen pen_{};
  std::uint8_t penAttr_ = 0;
  int row_ = 0;  // where the terminal's cursor is; 0 when unknown
  int col_ = 0;  // 0 when unknown (after the last column: wrap pending or one past)
  bool cursorKnown_ = false;
  bool cursorVisible_ = false;
  bool shapeKnown_ = false;
  bool blockShape_ = false;
};

// PC colour number (blue 1, green 2, red 4) to ANSI (red 1, green 2, blue 4).
int PcToAnsiColour(int pc);

// A clear notice for a terminal too small for the screen, fitted to its own size.
std::string SizeNotice(int rows, int cols);

// The screen as plain lines: from the first to the last row with text, trailing blanks
// trimmed, code page 437 as UTF-8, each line ended by '\n'.
std::string PlainScreenText(const VideoMemory& video);

}  // namespace platform
