/*
 * Turns a screen image of character and attribute cells into the escape sequences and UTF-8 text
 * that bring a terminal up to date. Paint compares the new image with the last one sent and, for
 * each changed cell, moves the cursor, sets the colours and appends the glyph. The painter mirrors
 * the terminal's position, pen, cursor visibility and shape, and the move and pen steps leave out
 * what that mirror shows to be in place already. Nothing is written here: the bytes are returned,
 * so they must reach the terminal complete and in order for the mirror to hold. The size notice
 * and the plain text dump are built apart from that state.
 */
#include "platform/terminal/TerminalOutput.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/pc/Cp437.h"

namespace platform {

namespace {

constexpr std::string_view kCsi = "\x1b[";
// Colours reset and the background black, then home and erase: terminals erase in the
// current background.
constexpr std::string_view kClearInBlack = "\x1b[0;40m\x1b[H\x1b[2J";

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// CSI n X, with the count left out when it is 1.
std::string Relative(int n, char final) {
  std::string s(kCsi);
  if (n != 1) AppendNumber(s, n);
  s += final;
  return s;
}

// Row and column count from 1 and default to 1, so ones are dropped where possible: (1,1) gives
// CSI H, (5,1) gives CSI 5H, but (1,7) needs CSI 1;7H.
std::string Absolute(int row, int col) {
  std::string s(kCsi);
  if (row != 1 || col != 1) {
    AppendNumber(s, row);
    if (col != 1) {
      s += ';';
      AppendNumber(s, col);
    }
  }
  s += 'H';
  return s;
}

// Empty when nothing is to move: a count of 0 would be taken as 1 by the terminal.
std::string Horizontal(int from, int to) {
  if (to > from) return Relative(to - from, 'C');
  if (to < from) return Relative(from - to, 'D');
  return {};
}

std::string Vertical(int from, int to) {
  if (to > from) return Relative(to - from, 'B');
  if (to < from) return Relative(from - to, 'A');
  return {};
}

void AppendGlyph(std::string& out, std::uint8_t ch) { AppendUtf8(out, Cp437ToUnicode(ch)); }

}  // namespace

// The PC has blue in bit 0 and red in bit 2, ANSI the reverse, so those two swap and green stays:
// 1 (blue) becomes 4, 6 becomes 3.
int PcToAnsiColour(int pc) { return (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

// Bits 0-2 are the foreground, 3 bright, 4-6 the background, 7 blink. 0x1E gives foreground 3,
// bright, background 4, no blink.
TerminalPainter::Pen TerminalPainter::PenFor(std::uint8_t attr) {
  Pen pen;
  pen.fg = PcToAnsiColour(attr & 7);
  pen.bright = (attr & 8) != 0;
  pen.bg = PcToAnsiColour((attr >> 4) & 7);
  pen.blink = (attr & 0x80) != 0;
  return pen;
}

void TerminalPainter::SetPen(std::string& out, const Pen& pen) {
  if (penKnown_ && pen == pen_) return;
  std::vector<std::string> params;
  // With the pen unknown, a leading 0 resets everything, so bright and blink are then sent only
  // when on; otherwise only differences go out, with 22 and 25 switching them off.
  const bool all = !penKnown_;
  if (all) params.emplace_back("0");
  if (bright_ == BrightColours::kBold) {
    if (all ? pen.bright : pen.bright != pen_.bright) params.emplace_back(pen.bright ? "1" : "22");
    if (all || pen.fg != pen_.fg) params.push_back(std::to_string(30 + pen.fg));
  } else if (all || pen.fg != pen_.fg || pen.bright != pen_.bright) {
    params.push_back(std::to_string((pen.bright ? 90 : 30) + pen.fg));
  }
  if (all || pen.bg != pen_.bg) params.push_back(std::to_string(40 + pen.bg));
  if (all ? pen.blink : pen.blink != pen_.blink) params.emplace_back(pen.blink ? "5" : "25");
  out += kCsi;
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i) out += ';';
    out += params[i];
  }
  out += 'm';
  pen_ = pen;
  penKnown_ = true;
}

// Picks the shortest of: an absolute move; relative moves; a carriage return and a move
// right; and, on the same row, printing again the unchanged cells in between when they
// are in the current colours.
void TerminalPainter::MoveTo(std::string& out, int row, int col, const ScreenImage& image) {
  if (row == row_ && col == col_) return;
  std::string best = Absolute(row, col);
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  // Row 0 means the position is unknown, which leaves only the absolute move; column 0 means only
  // the column is, and a carriage return still works. From (5,10) to (5,12) the absolute move
  // takes 7 bytes, CSI 2C takes 4, and reprinting two ASCII cells takes 2.
  if (row_ != 0) {
    const std::string down = Vertical(row_, row);
    consider("\r" + down + (col > 1 ? Relative(col - 1, 'C') : std::string()));
    if (col_ != 0) {
      consider(down + Horizontal(col_, col));
      if (row == row_ && col > col_ && penKnown_) {
        std::string again;
        bool same = true;
        for (int c = col_; c < col && same; ++c) {
          const Cell& cell = image.At(row, c);
          same = cell.attr == penAttr_;
          AppendGlyph(again, cell.ch);
        }
        if (same) consider(again);
      }
    }
  }
  out += best;
  row_ = row;
  col_ = col;
}

void TerminalPainter::SetCursorVisible(std::string& out, bool visible) {
  if (cursorKnown_ && cursorVisible_ == visible) return;
  out += visible ? "\x1b[?25h" : "\x1b[?25l";
  cursorKnown_ = true;
  cursorVisible_ = visible;
}

void TerminalPainter::SetCursorShape(std::string& out, const Cursor& cursor) {
  if (!cursorShapes_) return;
  const bool block = cursor.endLine - cursor.startLine >= 2;
  if (shapeKnown_ && block == blockShape_) return;
  out += block ? "\x1b[1 q" : "\x1b[3 q";  // blinking, as on the PC
  shapeKnown_ = true;
  blockShape_ = block;
}

// Black blanks right of the screen on its rows and on every row below it. Autowrap is off,
// so the last column takes a blank like any other.
void TerminalPainter::PaintOutsideArea(std::string& out) {
  if (windowRows_ <= kScreenRows && windowCols_ <= kScreenCols) return;
  out += "\x1b[0;40m";
  // The colours were written past SetPen, so the next cell must set its pen in full.
  penKnown_ = false;
  for (int r = 1; r <= windowRows_; ++r) {
    // In a window of 30 rows by 100 columns, rows 1-25 get 20 blanks from column 81 and rows 26-30
    // get 100 from column 1.
    const int from = r <= kScreenRows ? kScreenCols + 1 : 1;
    if (from > windowCols_) continue;
    out += Absolute(r, from);
    out.append(static_cast<std::size_t>(windowCols_ - from + 1), ' ');
  }
  row_ = col_ = 0;
}

std::string TerminalPainter::Paint(const ScreenImage& image) {
  std::string out;
  const bool full = !valid_;
  if (full) {
    penKnown_ = false;
    cursorKnown_ = false;
    shapeKnown_ = false;
    // The whole window is cleared in black, also beyond 80 x 25 in a larger one, where
    // the terminal's own background (often white) would otherwise stay.
    out += kClearInBlack;
    row_ = col_ = 1;
    // Only the outside needs blanks, as a full paint writes each cell of the screen itself.
    if (!erasesInBlack_) PaintOutsideArea(out);
  }
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c) {
      const Cell& cell = image.At(r, c);
      if (!full && cell == sent_.At(r, c)) continue;
      MoveTo(out, r, c, image);
      SetPen(out, PenFor(cell.attr));
      penAttr_ = cell.attr;
      AppendGlyph(out, cell.ch);
      // After the last column the cursor stays at the margin instead of advancing, so its column
      // counts as unknown.
      col_ = c + 1 > kScreenCols ? 0 : c + 1;
    }
  }
  const Cursor& cursor = image.cursor;
  const bool visible = !cursor.hidden;
  if (visible) {
    MoveTo(out, std::clamp(cursor.row, 1, kScreenRows), std::clamp(cursor.col, 1, kScreenCols), image);
    SetCursorShape(out, cursor);
  }
  SetCursorVisible(out, visible);
  // The next call compares against this image, so output that is dropped would leave stale cells
  // on the terminal.
  sent_ = image;
  valid_ = true;
  return out;
}

// Each line is centred and cut to the width: at 10 rows by 60 columns the first starts at row 4,
// column 6. This clears the screen without a painter knowing, so one must do a full paint
// afterwards.
std::string SizeNotice(int rows, int cols) {
  const std::vector<std::string> lines = {
      "This program needs a terminal of at least 80 x 25.",
      "This one is " + std::to_string(cols) + " x " + std::to_string(rows) + ".",
      "Make the window larger to go on.",
  };
  std::string out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  const int first = std::max(1, (rows - static_cast<int>(lines.size())) / 2 + 1);
  for (std::size_t i = 0; i < lines.size() && first + static_cast<int>(i) <= rows; ++i) {
    std::string text = lines[i];
    if (static_cast<int>(text.size()) > cols) text.resize(static_cast<std::size_t>(std::max(cols, 0)));
    const int col = std::max(1, (cols - static_cast<int>(text.size())) / 2 + 1);
    out += Absolute(first + static_cast<int>(i), col);
    out += text;
  }
  return out;
}

std::string PlainScreenText(const VideoMemory& video) {
  std::vector<std::string> rows;
  for (int r = 1; r <= kScreenRows; ++r) {
    const Cell* cells = video.Row(r);
    int end = kScreenCols;
    // Codes 0 and 255 show as blanks in the PC's character set, just like the space.
    auto blank = [](std::uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; };
    while (end > 0 && blank(cells[end - 1].ch)) --end;
    std::string line;
    for (int c = 0; c < end; ++c) AppendGlyph(line, cells[c].ch);
    rows.push_back(std::move(line));
  }
  // Empty rows are dropped at the top and bottom but kept in between; a wholly blank screen gives
  // an empty string.
  std::size_t first = 0, last = rows.size();
  while (first < last && rows[first].empty()) ++first;
  while (last > first && rows[last - 1].empty()) --last;
  std::string out;
  for (std::size_t i = first; i < last; ++i) out += rows[i] + "\n";
  return out;
}

}  // namespace platform
