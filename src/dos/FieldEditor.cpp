/*
 * Edits one line of text directly in the cells of video memory, which hold the only working copy
 * while the edit runs. FieldEditor fills the shared field state and writes the text into the
 * cells, then loops: it shows the cursor, waits for a key and passes it to an Editing object,
 * which changes cells and answers an exit code once a key ends the edit. The result is then read
 * back from the cells. Because the field state outlives the call, a resumed edit carries on with
 * what the screen shows, not with the text passed in.
 */
#include "dos/FieldEditor.h"

#include <optional>
#include <string_view>

#include "dos/ScreenCells.h"
#include "platform/pc/KeyboardBuffer.h"
#include "platform/pc/VideoMemory.h"
#include "rt/UCase.h"

namespace dos {

namespace {

// The screen is a colour VGA's: its cursor shapes are those of an 8-line character cell.
constexpr int kColourVgaAdapter = 7;
constexpr int kLastFourteenLineAdapter = 2;
constexpr bool kFourteenLineCell = kColourVgaAdapter <= kLastFourteenLineAdapter;

struct Shape {
  int start;
  int end;
};
constexpr Shape kInsertShape = kFourteenLineCell ? Shape{6, 13} : Shape{3, 7};
constexpr Shape kOverwriteShape = kFourteenLineCell ? Shape{12, 13} : Shape{6, 7};
// A cursor of this many scan lines or more at entry starts the edit in insert mode.
constexpr int kInsertSpan = 4;

constexpr std::uint8_t kBlank = ' ';
constexpr std::string_view kNumberCharacters = "-+.Ee0123456789";

namespace key {
constexpr int kBackspace = 8;
constexpr int kFirstPrintable = 32;
}  // namespace key

// The field being edited; it lives for the run, so that an edit can be taken up again.
struct Field {
  int offset = 0;  // of the first cell
  int width = 0;
  int column = 1;  // of the first cell
  bool insert = false;
  bool capitals = false;
  bool numbersOnly = false;
  std::uint8_t editAttribute = 0x07;
  int endCursor = 0;  // cell index of the cursor when the last edit ended
};
Field field;

// A cell is two bytes, the character and then its attribute, so index 3 lies 6 bytes after the
// field's offset.
int CellAt(int index) { return field.offset + index * 2; }

std::uint8_t Stored(std::uint8_t c) {
  return field.capitals ? rt::UCase(c) : c;
}

void WriteText(const std::string& text) {
  for (int i = 0; i < field.width; ++i) {
    const auto c = i < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)])
                                                     : kBlank;
    PutCell(CellAt(i), platform::Cell{Stored(c), field.editAttribute});
  }
}

void PaintAttribute(std::uint8_t attribute) {
  for (int i = 0; i < field.width; ++i) PutCellByte(CellAt(i) + 1, attribute);
}

// Position of the last non-blank character (1 to the width), 0 when the field is blank.
int LastNonBlank() {
  for (int i = field.width; i >= 1; --i) {
    if (ReadCellChar(CellAt(i - 1)) != kBlank) return i;
  }
  return 0;
}

// Turns the cell's byte offset back into a 1-based row and column: with rows of 160 bytes, offset
// 164 is row 2, column 3.
void ShowCursor(int index) {
  const Shape shape = field.insert ? kInsertShape : kOverwriteShape;
  platform::Cursor& cursor = platform::Video().cursor();
  cursor.startLine = shape.start;
  cursor.endLine = shape.end;
  cursor.hidden = false;
  const int offset = CellAt(index);
  cursor.row = offset / kRowBytes + 1;
  cursor.col = (offset % kRowBytes) / 2 + 1;
}

// Puts back the cursor shape found at entry (its visibility included); the cursor stays put.
void RestoreShape(const platform::Cursor& entry) {
  platform::Cursor& cursor = platform::Video().cursor();
  cursor.startLine = entry.startLine;
  cursor.endLine = entry.endLine;
  cursor.hidden = entry.hidden;
}

// Closes the gap by moving the cells to the right of index one place left. In a field of 5, index
// 1 moves three cells and blanks the fifth; on the last cell nothing moves and it is just blanked.
void DeleteAt(int index) {
  const int last = field.width - 1;
  MoveCells(CellAt(index + 1), CellAt(index), last - index);
  PutCellByte(CellAt(last), kBlank);
}

class Editing {
 public:
  Editing(const std::string& original, int cursor) : original_(original), cursor_(cursor) {}

  // Acts on one key; the exit code when the key ends the edit.
  std::optional<int> OnKey(platform::PcKey pressed) {
    // This test must come first: an extended key has character code 0, which would otherwise pass
    // for a control character below.
    if (pressed.ascii == 0) return OnExtendedKey(pressed.scan);
    if (pressed.ascii == key::kBackspace) return OnBackspace();
    if (pressed.ascii < key::kFirstPrintable) return pressed.ascii;
    return OnCharacter(pressed.ascii);
  }

  int cursor() const { return cursor_; }

 private:
  bool OnFirst() const { return cursor_ == 0; }
  bool OnLast() const { return cursor_ == field.width - 1; }

  std::optional<int> OnCharacter(std::uint8_t c) {
    // A refused character is swallowed: the cursor stays and the edit goes on.
    if (field.numbersOnly && kNumberCharacters.find(static_cast<char>(c)) == std::string_view::npos) return {};
    // Insert mode pushes the rest of the field one cell right, so the character in the last cell
    // is lost. On the last cell the count is 0 and the character is overwritten.
    if (field.insert) MoveCells(CellAt(cursor_), CellAt(cursor_ + 1), field.width - 1 - cursor_);
    PutCellByte(CellAt(cursor_), Stored(c));
    // Filling the last cell ends the edit with the character as stored, so "a" with capitals on
    // gives 65. The cursor stays on that cell.
    if (OnLast()) return Stored(c);
    ++cursor_;
    return {};
  }

  std::optional<int> OnBackspace() {
    if (OnFirst()) return key::kBackspace;
    --cursor_;
    DeleteAt(cursor_);
    return {};
  }

  std::optional<int> OnExtendedKey(std::uint8_t scan) {
    switch (scan) {
      case platform::scan::kDel:
        DeleteAt(cursor_);
        return {};
      case platform::scan::kLeft:
        // An arrow that would leave the field ends the edit instead, which lets the caller move to
        // a neighbouring field.
        if (OnFirst()) return -scan;
        --cursor_;
        return {};
      case platform::scan::kRight:
        if (OnLast()) return -scan;
        ++cursor_;
        return {};
      case platform::scan::kHome:
        cursor_ = 0;
        return {};
      case platform::scan::kEnd:
        // The 1-based position of the last character is also the 0-based index of the cell after
        // it: "AB" gives 2, the third cell. A full field has no such cell, hence the step back.
        cursor_ = LastNonBlank();
        if (cursor_ == field.width) cursor_ = field.width - 1;
        return {};
      case platform::scan::kIns:
        field.insert = !field.insert;
        return {};
      case platform::scan::kAltC:
        FillCells(CellAt(0), field.width, platform::Cell{kBlank, field.editAttribute});
        cursor_ = 0;
        return {};
      case platform::scan::kAltR:
        WriteText(original_);
        return {};
      default:
        return -scan;
    }
  }

  // A reference to the caller's text, which must stay unchanged until the loop is over so that it
  // can still be restored.
  const std::string& original_;
  int cursor_;
};

}  // namespace

void FieldEditor(std::string& text, int& length, int& exitCode, int numbersOnly, int capitals,
                 std::uint8_t exitAttribute, std::uint8_t editAttribute, int row, int column) {
  const platform::Cursor entry = platform::Video().cursor();
  // The width is 0 until a first field has been set up, so a resume code before that starts a new
  // edit.
  const bool resumed = (exitCode == kResumeAtEnd || exitCode == kResumeAtColumn) && field.width > 0;
  int cursor = 0;
  field.capitals = capitals == 1;
  field.numbersOnly = numbersOnly == 1;
  field.editAttribute = editAttribute;
  if (resumed) {
    PaintAttribute(editAttribute);
    // A screen column becomes a cell index: column 12 in a field that begins at column 10 is index
    // 2.
    cursor = exitCode == kResumeAtEnd ? field.endCursor : column - field.column;
    if (cursor < 0) cursor = 0;
    if (cursor > field.width - 1) cursor = field.width - 1;
  } else {
    field.insert = entry.endLine - entry.startLine >= kInsertSpan;
    if (text.empty()) {
      RestoreShape(entry);
      return;
    }
    field.offset = CellOffset(row, column);
    field.column = column;
    field.width = static_cast<int>(text.size());
    WriteText(text);
  }

  Editing editing(text, cursor);
  std::optional<int> ending;
  while (!ending) {
    ShowCursor(editing.cursor());
    ending = editing.OnKey(platform::keyboard::Wait());
  }

  field.endCursor = editing.cursor();
  exitCode = *ending;
  length = LastNonBlank();
  // Sized by the field, not by the text passed in, so a resumed edit can change the text's length.
  std::string edited(static_cast<std::size_t>(field.width), ' ');
  for (int i = 0; i < field.width; ++i) edited[static_cast<std::size_t>(i)] = static_cast<char>(ReadCellChar(CellAt(i)));
  text = edited;
  PaintAttribute(exitAttribute);
  RestoreShape(entry);
}

}  // namespace dos
