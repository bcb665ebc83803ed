#pragma once
// What a host program's output does to the screen. A program the interpreter starts writes
// to the terminal itself, as a DOS program writes into video memory; the interpreter then
// goes on below what it wrote. ChildScreen reads that output as a terminal of the window's
// size does (text in UTF-8, line ends, tabs, backspaces, wrapping and scrolling, the
// cursor movements, erasures, insertions and deletions, scroll regions, auto-wrap and
// colours of the ANSI/xterm control sequences, the alternate screen of full-screen
// programs; wide characters in two cells, blanked whole when partly written over, erased
// or moved apart, combining marks in the cell before) starting from video memory as the
// program found it, so that video memory can then show what the terminal shows: Show puts
// the window's left 80 columns of 25 of its rows and the cursor into video memory. Other
// control sequences and strings (titles, queries) leave the screen as it is.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/VideoMemory.h"

namespace platform {

class ChildScreen {
 public:
  // A window of rows x cols cells that shows video memory at its top left (black beyond)
  // with the cursor at video memory's cursor.
  ChildScreen(const VideoMemory& video, int rows, int cols);

  void Feed(std::string_view bytes);
  // The window's new size: what it showed stays at the top left, moved up as far as needed
  // to keep the cursor's row (as a terminal keeps it); the scroll region is the whole
  // window again.
  void Resize(int rows, int cols);
  // The window's top 25 rows, or in a taller window whose cursor is below them the 25 that
  // end at the cursor's row: the program's last lines, as on a screen of 25 rows that
  // scrolled them up, with the cursor on the last row.
  void Show(VideoMemory& video) const;
  // Whether anything was written since the start (a program that wrote nothing leaves
  // video memory as it was).
  bool Changed() const { return changed_; }

 private:
  enum class State { kText, kEscape, kEscapeSkipOne, kCharset, kControl, kString, kStringEscape };
  // A cell of the window: a character of one cell, or a half of a wide one.
  enum class Half : std::uint8_t { kWhole, kLeft, kRight };
  struct WindowCell {
    Cell cell;
    Half half = Half::kWhole;
  };

  std::vector<WindowCell> Resized(const std::vector<WindowCell>& from, int rows, int cols, int dropped) const;
  WindowCell& At(int row, int col) { return cells_[static_cast<std::size_t>(row) * cols_ + col]; }
  WindowCell Blank() const { return WindowCell{Cell{' ', attr_}}; }
  void Byte(std::uint8_t byte);
  void TextByte(std::uint8_t byte);
  void Print(char32_t cp);
  void PrintByte(std::uint8_t ch, int width = 1);
  void BreakWide(int row, int col);
  void Combine(char32_t mark);
  void EscapeByte(std::uint8_t byte);
  void ControlSequence(char final);
  void Graphics(const std::vector<int>& params);
  void PrivateMode(const std::vector<int>& params, bool on);
  void LineFeed();
  void ReverseLineFeed();
  void ScrollUp(int top, int bottom, int count);
  void ScrollDown(int top, int bottom, int count);
  void EraseCells(int row, int from, int to);
  void DeleteCharacters(int n);
  void InsertCharacters(int n);
  void EraseInDisplay(int how);
  void EraseInLine(int how);
  void MoveTo(int row, int col);
  void UpdateAttribute();

  int rows_;
  int cols_;
  std::vector<WindowCell> cells_;
  int row_ = 0;  // 0-based
  int col_ = 0;
  bool pendingWrap_ = false;  // the last column written: the next character wraps (with autoWrap_)
  bool autoWrap_ = true;      // DECAWM
  int top_ = 0;  // the scroll region
  int bottom_;
  int savedRow_ = 0, savedCol_ = 0;
  std::vector<WindowCell> mainCells_;  // the main screen while the alternate one shows
  bool alternate_ = false;
  int foreground_ = 7, background_ = 0;
  bool bold_ = false, reverse_ = false;
  std::uint8_t attr_ = 0x07;
  State state_ = State::kText;
  // The line-drawing set (ESC ( 0, ESC ) 0) in G0 and G1, and whether G1 is in use (SO).
  bool lineDrawing_[2] = {false, false};
  int charsetSet_ = 0;  // the set an ESC ( or ESC ) names
  bool shifted_ = false;
  std::string sequence_;  // a control sequence's parameters and intermediates so far
  char32_t codePoint_ = 0;
  int continuation_ = 0;  // UTF-8 bytes still to come
  bool changed_ = false;
};

}  // namespace platform
