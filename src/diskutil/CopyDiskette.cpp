#include "diskutil/CopyDiskette.h"

#include <string>
#include <vector>

#include "rt/Console.h"
#include "rt/Process.h"
#include "ui/Backdrop.h"
#include "ui/ColorScheme.h"
#include "ui/Frames.h"
#include "ui/Menu.h"

namespace diskutil {

namespace {

// One of the two boxes above the drive menus: its shadow, its frame, its title, and the
// menu below it (first item row, pointer column).
struct DriveBox {
  int shadowTop, shadowLeft, shadowBottom, shadowRight;
  int frameTop, frameBottom, frameLeft, frameRight;
  int titleRow, titleColumn;
  const char* title;
  int menuColumn;
};

constexpr DriveBox kSourceBox{3, 16, 5, 38, 2, 4, 14, 36, 3, 16, "Choose Source Drive", 20};
constexpr DriveBox kTargetBox{3, 46, 5, 68, 2, 4, 44, 66, 3, 46, "Choose Target Drive", 50};

const std::string kMenuTitle = " Drive Menu";
const std::vector<std::string> kDriveItems = {" A: Drive ", " B: Drive "};
const std::vector<std::string> kDriveTexts = {"A:", "B:"};
constexpr int kFirstItemRow = 10;
constexpr char kChosenMark = '\x10';
const std::string kCommand = "DISKCOPY ";

void DrawDriveBox(const DriveBox& box) {
  rt::Color(ui::FrameColor, ui::kBlack);
  ui::ShadeRect(box.shadowTop, box.shadowLeft, box.shadowBottom, box.shadowRight, ui::ShadowColor);
  ui::DrawDoubleFrame(box.frameTop, box.frameBottom, box.frameLeft, box.frameRight);
  rt::Locate(box.titleRow, box.titleColumn);
  rt::Color(ui::TitleColor, ui::kBlack);
  rt::Print(box.title);
}

// The box and its drive menu; the drive text chosen, or empty for Esc and any other result.
std::string ChooseDrive(const DriveBox& box) {
  DrawDriveBox(box);
  int count = static_cast<int>(kDriveItems.size());
  int row = kFirstItemRow;
  ui::ChooseFromMenu(kDriveItems, kMenuTitle, count, row, box.menuColumn);
  rt::Locate(row, box.menuColumn);
  rt::Color(ui::ValueColor, ui::kBlack);
  rt::Print(std::string(1, kChosenMark));
  if (count < 1 || count > static_cast<int>(kDriveTexts.size())) return {};
  return kDriveTexts[static_cast<std::size_t>(count - 1)];
}

}  // namespace

void CopyDiskette() {
  ui::DrawBackdrop();
  const std::string source = ChooseDrive(kSourceBox);
  if (source.empty()) return;
  const std::string target = ChooseDrive(kTargetBox);
  if (target.empty()) return;
  rt::Cls();
  rt::RunCommand(kCommand + source + " " + target);
}

}  // namespace diskutil
