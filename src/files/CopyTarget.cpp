// Copy, first steps: the target drive from a drive menu, then the target directory from
// that drive's tree in the tree browser.

#include <string>
#include <vector>

#include "dos/DriveServices.h"
#include "files/CopyMarkedFiles.h"
#include "rt/Console.h"
#include "tree/TreeBrowser.h"
#include "tree/TreeFiles.h"
#include "tree/TreeTables.h"
#include "ui/Backdrop.h"
#include "ui/ColorScheme.h"
#include "ui/DriveChecks.h"
#include "ui/EntryField.h"
#include "ui/Frames.h"
#include "ui/Menu.h"

namespace files {

namespace {

using ui::kBlack;
using ui::kWhite;

const std::string kMenuTitle = " Drive Menu";
const std::vector<std::string> kMenuItems = {" A: Drive ", " B: Drive ", " C: Drive ", " Other:   "};
const std::string kDrives[] = {"A:", "B:", "C:"};
constexpr int kFirstItemRow = 11, kPointerColumn = 34;
constexpr int kOtherRow = 14, kOtherColumn = 43;
constexpr int kOther = 4, kEsc = 0;
constexpr char kChosenMark = '\x10';

void DrawTitleBox() {
  rt::Color(ui::FrameColor, kBlack);
  ui::ShadeRect(3, 20, 5, 42, ui::ShadowColor);
  ui::DrawDoubleFrame(2, 4, 18, 40);
  rt::Locate(3, 20);
  rt::Color(ui::TitleColor, kBlack);
  rt::Print("Choose Target Drive");
}

// Step 1: the target drive ("A:" ...), or empty when the command ends. typed tells whether
// it came from "Other:".
std::string ChooseTargetDrive(bool& typed) {
  ui::DrawBackdrop();
  for (;;) {
    DrawTitleBox();
    // The menu is handed the item count, 4, in choice, and the same variable is read afterwards as
    // the item picked, counted from 1.
    int choice = static_cast<int>(kMenuItems.size());
    int row = kFirstItemRow;
    ui::ChooseFromMenu(kMenuItems, kMenuTitle, choice, row, kPointerColumn);
    rt::Locate(row, kPointerColumn);
    rt::Color(ui::ValueColor, kBlack);
    rt::Print(std::string(1, kChosenMark));
    std::string drive;
    typed = choice == kOther;
    // Items count from 1 but the array from 0, so choice 2 takes kDrives[1], "B:". For "Other:"
    // drive stays empty until a letter has been typed.
    if (choice >= 1 && choice <= 3) drive = kDrives[choice - 1];
    if (choice == kOther) {
      std::string letter;
      rt::Locate(kOtherRow, kOtherColumn);
      ui::EntryField(letter, kOtherColumn, 1);
      // Only a capital A to Z passes. An empty entry or any other character ends the command here,
      // before the tree tables and the screen are cleared.
      if (letter.empty() || letter[0] < 'A' || letter[0] > 'Z') {
        rt::Color(kWhite, kBlack);
        return {};
      }
      drive = letter + ":";
      // A letter with no drive behind it is turned into the Esc case, so it leaves through the
      // exit below, after the clearing.
      if (!dos::DriveExists(letter)) choice = kEsc;
    }
    tree::ClearTreeTables();
    // Overwrites whatever an earlier operation left, so a kAborted found in ChooseTargetPath was
    // set after this point.
    ui::OpStatus = ui::OpState::kGuarded;
    rt::Cls();
    if (choice == kEsc) {
      rt::Color(kWhite, kBlack);
      return {};
    }
    // Any other choice falls through to the loop, which shows the menu again.
    if (choice >= 1 && choice <= kOther) return drive;
  }
}

// Step 2: the target directory, or false when the command ends.
bool ChooseTargetPath(const std::string& drive, bool typed, std::string& targetPath) {
  // The browser starts from the bare drive, such as "C:". If loading the tree is aborted, the
  // caller's string keeps that value.
  targetPath = drive;
  rt::Locate(4, 20);
  rt::Color(typed ? kWhite : ui::ValueColor, kBlack);
  rt::Print("Choose Target Path");
  tree::LoadDriveTree(drive, tree::TreeEnd);
  if (ui::OpStatus == ui::OpState::kAborted) {
    rt::Color(kWhite, kBlack);
    return false;
  }
  tree::TreeBrowser(drive, targetPath, tree::TreeEnd);
  // An empty path is how the browser reports that no directory was chosen.
  if (targetPath.empty()) {
    rt::ViewReset();
    rt::Color(kWhite, kBlack);
    return false;
  }
  return true;
}

}  // namespace

// Runs the two steps in order and starts the copy only when both gave a result. With no drive
// chosen, targetPath is left as the caller passed it.
void CopyMarkedFiles(const std::vector<std::string>& FileMarks, const std::vector<std::string>& FileNames,
                     const int& FileCount, std::string& ListDir, std::string& targetPath,
                     const std::int64_t& MarkedBytes, const int& MarkedCount) {
  bool typed = false;
  const std::string drive = ChooseTargetDrive(typed);
  if (drive.empty()) return;
  if (!ChooseTargetPath(drive, typed, targetPath)) return;
  CopyToTarget(FileMarks, FileNames, FileCount, ListDir, targetPath, MarkedBytes, MarkedCount);
}

}  // namespace files
