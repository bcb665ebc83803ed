/*
 * Turns a menu choice into a drive name and loads that drive's tree before returning. The loop
 * ends with a loaded drive or an empty one; only a choice outside 0 to 4 shows the menu again.
 */
#include "tree/DriveMenu.h"

#include <vector>

#include "dos/DriveServices.h"
#include "rt/Console.h"
#include "tree/TreeFiles.h"
#include "ui/ColorScheme.h"
#include "ui/EntryField.h"
#include "ui/Frames.h"
#include "ui/Menu.h"

namespace tree {

namespace {

const std::string kTitle = " Drive Menu";
const std::vector<std::string> kItems = {" A: Drive ", " B: Drive ", " C: Drive ", " Other:   "};
// Indexed by choice - 1, so the order must match kItems; "Other:" comes last there and has no
// entry here.
const std::vector<std::string> kItemDrives = {"A:", "B:", "C:"};
constexpr int kFirstItemRow = 12;
constexpr int kPointerColumn = 34;
constexpr int kOtherChoice = 4;
constexpr int kOtherRow = 15, kOtherColumn = 43, kLetterLength = 1;
constexpr char kChosenMark = '\x10';

// The letter typed after "Other:"; empty unless it is A-Z.
std::string OtherDriveLetter() {
  rt::Locate(kOtherRow, kOtherColumn);
  std::string letter;
  ui::EntryField(letter, kOtherColumn, kLetterLength);
  rt::Color(ui::kWhite, ui::kBlack);
  if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z') return {};
  return letter;
}

}  // namespace

void DriveMenu(std::string& drive, int& treeEnd) {
  for (;;) {
    int choice = static_cast<int>(kItems.size());
    int row = kFirstItemRow;
    ui::ChooseFromMenu(kItems, kTitle, choice, row, kPointerColumn);
    rt::Locate(row, kPointerColumn);
    rt::Color(ui::ValueColor, ui::kBlack);
    rt::Print(std::string(1, kChosenMark));

    if (choice >= 1 && choice < kOtherChoice) drive = kItemDrives[static_cast<std::size_t>(choice - 1)];
    if (choice == kOtherChoice) {
      const std::string letter = OtherDriveLetter();
      if (letter.empty()) {
        drive.clear();
        return;
      }
      drive = letter + ":";
      // A letter without a drive is turned into choice 0, which skips the loading and clears the
      // drive name just set.
      if (!dos::DriveExists(letter)) choice = 0;
    }
    if (choice >= 1 && choice <= kOtherChoice) {
      // If the user aborts a scan, drive stays set and treeEnd keeps its old value, so callers
      // must look at OpStatus too.
      LoadDriveTree(drive, treeEnd);
      return;
    }
    if (choice == 0) {
      drive.clear();
      return;
    }
    // A click beside the items: the menu again.
  }
}

void DrawDriveChoiceBox(const std::string& firstLine, const std::string& secondLine) {
  // The shadow lies one row lower and two columns further right than the frame and overlaps it, so
  // it has to be drawn first.
  ui::ShadeRect(16, 7, 19, 26, ui::ShadowColor);
  rt::Color(ui::FrameColor, ui::kBlack);
  ui::DrawDoubleFrame(15, 18, 5, 24);
  rt::Color(ui::TitleColor, ui::kBlack);
  rt::Locate(16, 7);
  rt::Print(firstLine);
  rt::Locate(17, 7);
  rt::Print(secondLine);
}

}  // namespace tree
