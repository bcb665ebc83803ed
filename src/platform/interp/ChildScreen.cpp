#include "platform/interp/ChildScreen.h"

#include <algorithm>

#include "platform/interp/CharacterCells.h"
#include "platform/pc/Cp437.h"

namespace platform {

namespace {

constexpr std::uint8_t kEsc = 0x1b;
constexpr std::uint8_t kBell = 0x07;
constexpr int kTabWidth = 8;
constexpr Cell kBlack{' ', 0x00};
// The PC's colour numbers of the terminal's eight (black, red, green, yellow, blue,
// magenta, cyan, white).
constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kBright = 8;
constexpr int kAutoWrapMode = 7;  // DECAWM

// "1;2;;4" as numbers, an empty one as -1.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> params;
  int value = -1;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      value = std::min(value, 99999);
    } else if (c == ';' || c == ':') {
      params.push_back(value);
      value = -1;
    }
  }
  params.push_back(value);
  return params;
}

int Param(const std::vector<int>& params, std::size_t i, int otherwise) {
  return i < params.size() && params[i] > 0 ? params[i] : otherwise;
}

// The DEC line-drawing set's characters from ` to ~, as code page 437 draws them (the
// scan-line bars as the nearest line, the ones it lacks as they are).
constexpr std::uint8_t kLineDrawing[] = {
    4,   177, 'b', 'c', 'd', 'e', 248, 241, 'h', 'i', 217, 191, 218, 192, 197, 196,
    196, 196, 196, 196, 195, 180, 193, 194, 179, 243, 242, 227, '|', 156, 250};

}  // namespace

ChildScreen::ChildScreen(const VideoMemory& video, int rows, int cols)
    : rows_(std::max(rows, 1)), cols_(std::max(cols, 1)),
      cells_(static_cast<std::size_t>(rows_) * cols_, WindowCell{kBlack}), bottom_(rows_ - 1) {
  for (int r = 0; r < std::min(rows_, kScreenRows); ++r)
    for (int c = 0; c < std::min(cols_, kScreenCols); ++c) At(r, c).cell = video.At(r + 1, c + 1);
  row_ = std::clamp(video.cursor().row - 1, 0, rows_ - 1);
  col_ = std::clamp(video.cursor().col - 1, 0, cols_ - 1);
}

void ChildScreen::Feed(std::string_view bytes) {
  changed_ = changed_ || !bytes.empty();
  for (const char c : bytes) Byte(static_cast<std::uint8_t>(c));
}

std::vector<ChildScreen::WindowCell> ChildScreen::Resized(const std::vector<WindowCell>& from, int rows, int cols,
                                                          int dropped) const {
  std::vector<WindowCell> to(static_cast<std::size_t>(rows) * cols, WindowCell{kBlack});
  for (int r = 0; r < rows && r + dropped < rows_; ++r)
    for (int c = 0; c < std::min(cols, cols_); ++c)
      to[static_cast<std::size_t>(r) * cols + c] = from[static_cast<std::size_t>(r + dropped) * cols_ + c];
  return to;
}

void ChildScreen::Resize(int rows, int cols) {
  rows = std::max(rows, 1);
  cols = std::max(cols, 1);
  if (rows == rows_ && cols == cols_) return;
  changed_ = true;
  const int dropped = std::max(0, row_ - (rows - 1));
  cells_ = Resized(cells_, rows, cols, dropped);
  if (alternate_) mainCells_ = Resized(mainCells_, rows, cols, dropped);
  rows_ = rows;
  cols_ = cols;
  top_ = 0;
  bottom_ = rows_ - 1;
  savedRow_ = std::clamp(savedRow_ - dropped, 0, rows_ - 1);
  savedCol_ = std::min(savedCol_, cols_ - 1);
  MoveTo(row_ - dropped, col_);
}

void ChildScreen::Show(VideoMemory& video) const {
  if (!changed_) return;
  const int first = std::max(0, row_ - (kScreenRows - 1));
  for (int r = 0; r < std::min(rows_, kScreenRows); ++r)
    for (int c = 0; c < std::min(cols_, kScreenCols); ++c)
      video.Put(r + 1, c + 1, cells_[static_cast<std::size_t>(first + r) * cols_ + c].cell);
  video.cursor().row = row_ - first + 1;
  video.cursor().col = std::min(col_, kScreenCols - 1) + 1;
}

void ChildScreen::Byte(std::uint8_t byte) {
  switch (state_) {
    case State::kText: TextByte(byte); return;
    case State::kEscape: EscapeByte(byte); return;
    case State::kEscapeSkipOne: state_ = State::kText; return;
    case State::kCharset:
      state_ = State::kText;
      lineDrawing_[charsetSet_] = byte == '0';
      return;
    case State::kControl:
      if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::kText;
        ControlSequence(static_cast<char>(byte));
      } else if (byte == kEsc) {
        state_ = State::kEscape;
      } else if (byte >= 0x20) {
        if (sequence_.size() < 64) sequence_ += static_cast<char>(byte);
      }
      return;
    case State::kString:
      if (byte == kBell) state_ = State::kText;
      if (byte == kEsc) state_ = State::kStringEscape;
      return;
    case State::kStringEscape:
      state_ = byte == '\\' ? State::kText : State::kString;
      return;
  }
}

void ChildScreen::TextByte(std::uint8_t byte) {
  if (continuation_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
      if (--continuation_ == 0) Print(codePoint_);
      return;
    }
    continuation_ = 0;
    Print(U'?');
  }
  if (byte >= 0x80) {
    if ((byte & 0xE0) == 0xC0) {
      codePoint_ = byte & 0x1F;
      continuation_ = 1;
    } else if ((byte & 0xF0) == 0xE0) {
      codePoint_ = byte & 0x0F;
      continuation_ = 2;
    } else if ((byte & 0xF8) == 0xF0) {
      codePoint_ = byte & 0x07;
      continuation_ = 3;
    } else {
      Print(U'?');
    }
    return;
  }
  switch (byte) {
    case '\r': col_ = 0; pendingWrap_ = false; return;
    case '\n': case '\v': case '\f': LineFeed(); return;
    case '\b':
      if (col_ > 0) --col_;
      pendingWrap_ = false;
      return;
    case '\t':
      col_ = std::min(cols_ - 1, (col_ / kTabWidth + 1) * kTabWidth);
      return;
    case kEsc: state_ = State::kEscape; return;
    case 0x0e: shifted_ = true; return;
    case 0x0f: shifted_ = false; return;
    default:
      if (byte >= '`' && byte <= '~' && lineDrawing_[shifted_ ? 1 : 0]) {
        PrintByte(kLineDrawing[byte - '`']);
      } else if (byte >= 0x20 && byte < 0x7F) {
        Print(byte);
      }
      return;  // the bell and the other control characters leave no mark
  }
}

// A wide character has no code page 437 form: the replacement, and a blank for its second
// half.
void ChildScreen::Print(char32_t cp) {
  const int cells = CellsOf(cp);
  if (cells == 0) {
    Combine(cp);
  } else if (cells == 2) {
    PrintByte('?', 2);
  } else {
    PrintByte(UnicodeToCp437(cp));
  }
}

// One that does not fit before the row's end goes whole to the next row, the last column
// left as it was; in a window narrower than it, it takes the one cell there is. With
// auto-wrap off nothing goes to the next row: a character after the last column's takes
// its place, and a wide one that does not fit is dropped.
void ChildScreen::PrintByte(std::uint8_t ch, int width) {
  changed_ = true;
  width = std::min(width, cols_);
  if (pendingWrap_ || col_ + width > cols_) {
    if (autoWrap_) {
      pendingWrap_ = false;
      col_ = 0;
      LineFeed();
    } else if (col_ + width > cols_) {
      return;
    }
  }
  BreakWide(row_, col_);
  BreakWide(row_, col_ + width - 1);
  At(row_, col_) = WindowCell{Cell{ch, attr_}, width == 2 ? Half::kLeft : Half::kWhole};
  if (width == 2) At(row_, col_ + 1) = WindowCell{Cell{' ', attr_}, Half::kRight};
  col_ += width;
  if (col_ >= cols_) {
    col_ = cols_ - 1;
    pendingWrap_ = true;
  }
}

// Before a cell is written over, erased or moved apart from its neighbour: a wide character
// there becomes blanks in both its cells, in the colours in use (as the terminal clears
// the whole character it damages).
void ChildScreen::BreakWide(int row, int col) {
  if (col < 0 || col >= cols_) return;
  const Half half = At(row, col).half;
  if (half == Half::kWhole) return;
  const int left = half == Half::kLeft ? col : col - 1;
  for (int c = std::max(left, 0); c <= std::min(left + 1, cols_ - 1); ++c) At(row, c) = Blank();
}

// A combining mark goes with the cell left of the cursor (the cursor's own while a wrap is
// pending in the last column): a letter and an accent code page 437 has together become
// that letter; otherwise the cell stays as it is (the letter alone, a wide character).
void ChildScreen::Combine(char32_t mark) {
  const int col = pendingWrap_ ? col_ : col_ - 1;
  if (col < 0) return;
  WindowCell& target = At(row_, col);
  if (target.half != Half::kWhole) return;
  const char32_t composed = Composed(target.cell.ch, mark);
  const std::uint8_t ch = composed ? UnicodeToCp437(composed, 0) : 0;
  if (ch == 0) return;
  target.cell.ch = ch;
  changed_ = true;
}

void ChildScreen::EscapeByte(std::uint8_t byte) {
  state_ = State::kText;
  switch (byte) {
    case '[': state_ = State::kControl; sequence_.clear(); return;
    case ']': case 'P': case '_': case '^': case 'X': state_ = State::kString; return;
    case '(': case ')':
      charsetSet_ = byte == '(' ? 0 : 1;
      state_ = State::kCharset;
      return;
    case '*': case '+': case '#': case '%': state_ = State::kEscapeSkipOne; return;
    case '7': savedRow_ = row_; savedCol_ = col_; return;
    case '8': MoveTo(savedRow_, savedCol_); return;
    case 'D': LineFeed(); return;
    case 'E': col_ = 0; LineFeed(); return;
    case 'M': ReverseLineFeed(); return;
    case 'c':
      changed_ = true;
      autoWrap_ = true;
      foreground_ = 7, background_ = 0, bold_ = reverse_ = false;
      UpdateAttribute();
      lineDrawing_[0] = lineDrawing_[1] = shifted_ = false;
      top_ = 0, bottom_ = rows_ - 1;
      std::fill(cells_.begin(), cells_.end(), Blank());
      MoveTo(0, 0);
      return;
    default: return;
  }
}

void ChildScreen::ControlSequence(char final) {
  const bool isPrivate = !sequence_.empty() && (sequence_[0] == '?' || sequence_[0] == '>' || sequence_[0] == '=');
  const std::vector<int> params = Parameters(sequence_);
  if (sequence_.find_first_of(" !\"#$%&'*+,-./") != std::string::npos) return;  // with intermediates: none we show
  if (isPrivate) {
    if (sequence_[0] == '?' && (final == 'h' || final == 'l')) PrivateMode(params, final == 'h');
    return;
  }
  const int n = Param(params, 0, 1);
  switch (final) {
    case 'A': MoveTo(std::max(row_ - n, row_ >= top_ ? top_ : 0), col_); return;
    case 'B': case 'e': MoveTo(std::min(row_ + n, row_ <= bottom_ ? bottom_ : rows_ - 1), col_); return;
    case 'C': case 'a': MoveTo(row_, col_ + n); return;
    case 'D': MoveTo(row_, col_ - n); return;
    case 'E': MoveTo(row_ + n, 0); return;
    case 'F': MoveTo(row_ - n, 0); return;
    case 'G': case '`': MoveTo(row_, n - 1); return;
    case 'd': MoveTo(n - 1, col_); return;
    case 'H': case 'f': MoveTo(n - 1, Param(params, 1, 1) - 1); return;
    case 'J': EraseInDisplay(std::max(params[0], 0)); return;
    case 'K': EraseInLine(std::max(params[0], 0)); return;
    case 'X': EraseCells(row_, col_, std::min(cols_, col_ + n) - 1); return;
    case 'L': if (row_ >= top_ && row_ <= bottom_) ScrollDown(row_, bottom_, n); return;
    case 'M': if (row_ >= top_ && row_ <= bottom_) ScrollUp(row_, bottom_, n); return;
    case 'S': ScrollUp(top_, bottom_, n); return;
    case 'T': ScrollDown(top_, bottom_, n); return;
    case 'P': DeleteCharacters(n); return;
    case '@': InsertCharacters(n); return;
    case 'm': Graphics(params); return;
    case 'r':
      top_ = Param(params, 0, 1) - 1;
      bottom_ = std::min(Param(params, 1, rows_), rows_) - 1;
      if (top_ >= bottom_) top_ = 0, bottom_ = rows_ - 1;
      MoveTo(0, 0);
      return;
    case 's': savedRow_ = row_; savedCol_ = col_; return;
    case 'u': MoveTo(savedRow_, savedCol_); return;
    default: return;
  }
}

void ChildScreen::Graphics(const std::vector<int>& params) {
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int p = std::max(params[i], 0);
    if (p == 0) {
      foreground_ = 7, background_ = 0, bold_ = reverse_ = false;
    } else if (p == 1) {
      bold_ = true;
    } else if (p == 22) {
      bold_ = false;
    } else if (p == 7) {
      reverse_ = true;
    } else if (p == 27) {
      reverse_ = false;
    } else if (p >= 30 && p <= 37) {
      foreground_ = kPcColour[p - 30];
    } else if (p == 39) {
      foreground_ = 7;
    } else if (p >= 40 && p <= 47) {
      background_ = kPcColour[p - 40];
    } else if (p == 49) {
      background_ = 0;
    } else if (p >= 90 && p <= 97) {
      foreground_ = kPcColour[p - 90] | kBright;
    } else if (p >= 100 && p <= 107) {
      background_ = kPcColour[p - 100];
    } else if (p == 38 || p == 48) {
      // 38;5;N (the first sixteen as the PC's colours) or 38;2;R;G;B (passed over).
      const int kind = i + 1 < params.size() ? params[i + 1] : -1;
      if (kind == 5 && i + 2 < params.size()) {
        const int index = params[i + 2];
        if (index >= 0 && index < 16) {
          const int colour = kPcColour[index % 8] | (index >= 8 ? kBright : 0);
          if (p == 38) foreground_ = colour;
          else background_ = colour & 7;
        }
        i += 2;
      } else if (kind == 2) {
        i += 4;
      }
    }
  }
  UpdateAttribute();
}

void ChildScreen::UpdateAttribute() {
  int fg = foreground_ | (bold_ ? kBright : 0);
  int bg = background_ & 7;
  if (reverse_) std::swap(fg, bg), bg &= 7;
  attr_ = static_cast<std::uint8_t>(fg | bg << 4);
}

void ChildScreen::PrivateMode(const std::vector<int>& params, bool on) {
  for (const int mode : params) {
    if (mode == kAutoWrapMode) autoWrap_ = on;
    if (mode != 47 && mode != 1047 && mode != 1049) continue;
    if (on == alternate_) continue;
    changed_ = true;
    alternate_ = on;
    if (on) {
      if (mode == 1049) savedRow_ = row_, savedCol_ = col_;
      mainCells_ = cells_;
      std::fill(cells_.begin(), cells_.end(), Blank());
    } else {
      cells_ = mainCells_;
      if (mode == 1049) MoveTo(savedRow_, savedCol_);
    }
  }
}

void ChildScreen::LineFeed() {
  pendingWrap_ = false;
  if (row_ == bottom_) {
    ScrollUp(top_, bottom_, 1);
  } else if (row_ < rows_ - 1) {
    ++row_;
  }
}

void ChildScreen::ReverseLineFeed() {
  pendingWrap_ = false;
  if (row_ == top_) {
    ScrollDown(top_, bottom_, 1);
  } else if (row_ > 0) {
    --row_;
  }
}

void ChildScreen::ScrollUp(int top, int bottom, int count) {
  changed_ = true;
  count = std::min(count, bottom - top + 1);
  const auto begin = cells_.begin() + static_cast<std::ptrdiff_t>(top) * cols_;
  const auto end = cells_.begin() + static_cast<std::ptrdiff_t>(bottom + 1) * cols_;
  std::copy(begin + static_cast<std::ptrdiff_t>(count) * cols_, end, begin);
  std::fill(end - static_cast<std::ptrdiff_t>(count) * cols_, end, Blank());
}

void ChildScreen::ScrollDown(int top, int bottom, int count) {
  changed_ = true;
  count = std::min(count, bottom - top + 1);
  const auto begin = cells_.begin() + static_cast<std::ptrdiff_t>(top) * cols_;
  const auto end = cells_.begin() + static_cast<std::ptrdiff_t>(bottom + 1) * cols_;
  std::copy_backward(begin, end - static_cast<std::ptrdiff_t>(count) * cols_, end);
  std::fill(begin, begin + static_cast<std::ptrdiff_t>(count) * cols_, Blank());
}

void ChildScreen::EraseCells(int row, int from, int to) {
  changed_ = true;
  from = std::max(from, 0);
  to = std::min(to, cols_ - 1);
  if (from > to) return;
  BreakWide(row, from);
  BreakWide(row, to);
  for (int c = from; c <= to; ++c) At(row, c) = Blank();
}

// The cells from the cursor's on move left over the deleted ones; blanks come in at the
// row's end. A wide character only partly deleted is blanked first.
void ChildScreen::DeleteCharacters(int n) {
  changed_ = true;
  const int count = std::min(n, cols_ - col_);
  BreakWide(row_, col_);
  BreakWide(row_, col_ + count - 1);
  const auto begin = cells_.begin() + static_cast<std::ptrdiff_t>(row_) * cols_;
  std::copy(begin + col_ + count, begin + cols_, begin + col_);
  std::fill(begin + cols_ - count, begin + cols_, Blank());
  pendingWrap_ = false;
}

// Blanks at the cursor push the cells from it on to the right, those past the row's end
// lost. A wide character the cursor stands in the middle of, or one pushed half past the
// end, is left as blanks.
void ChildScreen::InsertCharacters(int n) {
  changed_ = true;
  const int count = std::min(n, cols_ - col_);
  if (At(row_, col_).half == Half::kRight) BreakWide(row_, col_);
  const auto begin = cells_.begin() + static_cast<std::ptrdiff_t>(row_) * cols_;
  std::copy_backward(begin + col_, begin + cols_ - count, begin + cols_);
  std::fill(begin + col_, begin + col_ + count, Blank());
  if (At(row_, cols_ - 1).half == Half::kLeft) At(row_, cols_ - 1) = Blank();
  pendingWrap_ = false;
}

void ChildScreen::EraseInDisplay(int how) {
  if (how == 0) {
    EraseInLine(0);
    for (int r = row_ + 1; r < rows_; ++r) EraseCells(r, 0, cols_ - 1);
  } else if (how == 1) {
    EraseInLine(1);
    for (int r = 0; r < row_; ++r) EraseCells(r, 0, cols_ - 1);
  } else if (how == 2) {
    for (int r = 0; r < rows_; ++r) EraseCells(r, 0, cols_ - 1);
  }
  // 3 erases the lines scrolled off the top, which this screen does not keep.
}

void ChildScreen::EraseInLine(int how) {
  if (how == 0) EraseCells(row_, col_, cols_ - 1);
  if (how == 1) EraseCells(row_, 0, col_);
  if (how == 2) EraseCells(row_, 0, cols_ - 1);
}

void ChildScreen::MoveTo(int row, int col) {
  row_ = std::clamp(row, 0, rows_ - 1);
  col_ = std::clamp(col, 0, cols_ - 1);
  pendingWrap_ = false;
}

}  // namespace platform
