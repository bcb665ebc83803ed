#pragma once
// The PC's text screen: 25 x 80 cells of a code page 437 character and an attribute
// (foreground bits 0-3, background bits 4-6, blink bit 7), and the hardware cursor.
// Every drawing writes here; the back ends show it.

#include <array>
#include <cstdint>

namespace platform {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// Hardware cursor: position (1-based) and shape in scan lines, as the video BIOS keeps it.
struct Cursor {
  int row = 1;
  int col = 1;
  int startLine = 6;
  int endLine = 7;
  bool hidden = true;  // compiled programs run with the cursor off; line input shows it
  bool operator==(const Cursor&) const = default;
};

class VideoMemory {
 public:
  VideoMemory();

  // Rows and columns are 1-based; positions outside the screen are ignored (reads give a blank).
  Cell At(int row, int col) const;
  void Put(int row, int col, Cell cell);
  // count characters from col on, all in attr, as a Put of each; the row must hold them.
  void PutRun(int row, int col, const char* chars, int count, std::uint8_t attr);
  void PutChar(int row, int col, std::uint8_t ch);
  void PutAttr(int row, int col, std::uint8_t attr);
  void Fill(Cell cell);
  // Rows top to bottom (within the screen) made all cell, as a Put of each.
  void FillRows(int top, int bottom, Cell cell);

  const Cell* Row(int row) const { return &cells_[static_cast<std::size_t>(row - 1) * kScreenCols]; }

  Cursor& cursor() { Touch(); return cursor_; }
  const Cursor& cursor() const { return cursor_; }

  // Columns changed on a row since the last MarkShown (lo > hi when none).
  int DirtyLo(int row) const { return dirtyLo_[row - 1]; }
  int DirtyHi(int row) const { return dirtyHi_[row - 1]; }
  bool AnyDirty() const { return anyDirty_; }
  void MarkShown();
  void MarkAllDirty();

  // Bumps on every change; back ends and waiting scripts compare it.
  std::uint64_t generation() const { return generation_; }

 private:
  void Touch() { ++generation_; }
  void Dirty(int row, int col);

  std::array<Cell, kScreenRows * kScreenCols> cells_{};
  std::array<int, kScreenRows> dirtyLo_{};
  std::array<int, kScreenRows> dirtyHi_{};
  bool anyDirty_ = true;
  Cursor cursor_{};
  std::uint64_t generation_ = 0;
};

// The one screen of the program.
VideoMemory& Video();

}  // namespace platform
