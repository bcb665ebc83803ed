#include "ui/Menu.h"

#include <string_view>

#include "rt/Console.h"
#include "rt/Keyboard.h"
#include "ui/ColorScheme.h"
#include "ui/Frames.h"
#include "ui/Mouse.h"

namespace ui {

namespace {

constexpr char kPointerRight = '\x10', kPointerLeft = '\x11';
const std::string kEnter = "\r", kEsc = "\x1B";
const std::string kUp = std::string("\0H", 2), kDown = std::string("\0P", 2);

// The Esc line is centred as if it read "(ESC) Quit", ten characters.
constexpr int kEscLineCentredLength = 10;

constexpr int kLeftButtonAlone = 1;
constexpr int kPixelsPerCell = 8;

// One row of the box from column C - 3: left piece, W fill characters, right piece.
struct BoxRow {
  std::string_view left;
  char fill;
  std::string_view right;
};
constexpr BoxRow kTopRow{" \xC9\xCD\xCD", '\xCD', "\xCD\xCD\xBB "};
constexpr BoxRow kBlankRow{" \xBA  ", ' ', "  \xBA "};
constexpr BoxRow kSeparatorRow{" \xC7\xC4\xC4", '\xC4', "\xC4\xC4\xB6 "};
constexpr BoxRow kBottomRow{" \xC8\xCD\xCD", '\xCD', "\xCD\xCD\xBC "};
constexpr std::string_view kItemLeft = " \xBA  ", kItemRight = "  \xBA ";

struct Menu {
  const std::vector<std::string>& items;
  int count;   // N
  int first;   // R, the row of item 1
  int column;  // C
  int width;   // W
};

void PrintBoxRow(const Menu& m, int row, const BoxRow& piece) {
  rt::Color(FrameColor, kBlack);
  rt::Locate(row, m.column - 3);
  std::string line(piece.left);
  line.append(static_cast<std::size_t>(m.width), piece.fill);
  line += piece.right;
  rt::PrintLine(line);
}

void PrintItemRow(const Menu& m, int row) {
  rt::Locate(row, m.column - 3);
  rt::Color(FrameColor, kBlack);
  rt::Print(kItemLeft);
  rt::Color(kWhite, kBlack);
  rt::Print(m.items[static_cast<std::size_t>(row - m.first)]);
  rt::Color(FrameColor, kBlack);
  rt::PrintLine(kItemRight);
}

void PrintTitle(const Menu& m, const std::string& title) {
  rt::Locate(m.first - 2, MenuCentreColumn(m.column, m.width, static_cast<int>(title.size())));
  rt::Color(KeyColor, kBlack);
  rt::Print(title);
}

void PrintEscLine(const Menu& m) {
  rt::Locate(m.first + m.count + 1, MenuCentreColumn(m.column, m.width, kEscLineCentredLength));
  rt::Color(kWhite, kBlack);
  rt::Print("(");
  rt::Color(AccentColor, kBlack);
  rt::Print("ESC");
  rt::Color(kWhite, kBlack);
  rt::Print(")   Quit");
}

void DrawBox(const Menu& m, const std::string& title) {
  const int r = m.first, n = m.count;
  ShadeRect(r - 2, m.column - 1, r + n + 3, m.column + m.width + 6, ShadowColor);
  PrintBoxRow(m, r - 3, kTopRow);
  PrintBoxRow(m, r - 2, kBlankRow);
  PrintTitle(m, title);
  PrintBoxRow(m, r - 1, kSeparatorRow);
  for (int row = r; row < r + n; ++row) PrintItemRow(m, row);
  PrintBoxRow(m, r + n, kSeparatorRow);
  PrintBoxRow(m, r + n + 1, kBlankRow);
  PrintEscLine(m);
  PrintBoxRow(m, r + n + 2, kBottomRow);
}

void DrawHighlight(const Menu& m, int row) {
  rt::Locate(row, m.column);
  rt::Color(KeyColor, kBlack);
  rt::Print(std::string_view(&kPointerRight, 1));
  rt::Color(kBlack, kWhite);
  rt::Print(m.items[static_cast<std::size_t>(row - m.first)]);
  rt::Locate(row, m.column + m.width + 1);
  rt::Color(KeyColor, kBlack);
  rt::Print(std::string_view(&kPointerLeft, 1));
}

void RemoveHighlight(const Menu& m, int row) {
  rt::Color(kWhite, kBlack);
  rt::Locate(row, m.column - 1);
  rt::Print("  ");
  rt::Locate(row, m.column + 1);
  rt::Print(m.items[static_cast<std::size_t>(row - m.first)]);
  rt::Locate(row, m.column + m.width + 1);
  rt::Print("  ");
}

// Polls keyboard and mouse until there is a key; a left click alone is taken as Enter.
std::string NextKey(bool& clicked) {
  for (;;) {
    std::string key = rt::Inkey();
    clicked = false;
    if (MousePresent) {
      MouseGetState(MouseX, MouseY, MouseButtons);
      if (MouseButtons == kLeftButtonAlone) {
        key = kEnter;
        clicked = true;
      }
    }
    if (!key.empty()) return key;
  }
}

}  // namespace

int MenuCentreColumn(int column, int width, int length) {
  // column + width / 2 - length / 2 in halves, then rounded to the nearest, halves to even.
  const int twice = 2 * column + width - length;
  if (twice % 2 == 0) return twice / 2;
  const int below = (twice - 1) / 2;
  return below % 2 == 0 ? below : below + 1;
}

void ChooseFromMenu(const std::vector<std::string>& menuItems, const std::string& menuTitle, int& menuCount,
                    int& menuRow, const int& menuColumn) {
  const Menu m{menuItems, menuCount, menuRow, menuColumn,
               menuItems.empty() ? 0 : static_cast<int>(menuItems.front().size())};
  if (m.count <= 0 || static_cast<int>(menuItems.size()) < m.count) {
    menuCount = 0;
    return;
  }
  DrawBox(m, menuTitle);
  if (MousePresent) ShowPointerAfterRelease();

  int row = m.first;
  std::string key;
  for (;;) {
    DrawHighlight(m, row);
    bool clicked = false;
    key = NextKey(clicked);
    RemoveHighlight(m, row);
    if (clicked) {
      row = MouseY / kPixelsPerCell + 1;
      if (row == m.first + m.count + 1) key = kEsc;
    }
    if (key == kEnter || key == kEsc) break;
    if (key == kUp) --row;
    if (key == kDown) ++row;
    if (row == m.first + m.count) row = m.first;
    if (row == m.first - 1) row = m.first + m.count - 1;
  }
  menuCount = key == kEsc ? 0 : row - m.first + 1;
  menuRow = row;
  MouseHide();
}

}  // namespace ui
