/*
 * Runs the main menu until it is left. Each pass draws the backdrop, lets the user choose, marks
 * the chosen row and hands the result to Dispatch. Dispatch runs one utility to its end and
 * answers true for another pass; only the quit result closes the files and answers false.
 */
#include "shell/MainMenu.h"

#include <string>
#include <vector>

#include "diskutil/CopyDiskette.h"
#include "diskutil/FormatDiskettes.h"
#include "rt/Console.h"
#include "rt/Process.h"
#include "rt/TextFiles.h"
#include "shell/FileMaintenance.h"
#include "ui/LaunchTag.h"
#include "tree/DirectoryDialogs.h"
#include "tree/UpdateDirectoryTree.h"
#include "ui/Backdrop.h"
#include "ui/ColorScheme.h"
#include "ui/Menu.h"

namespace shell {

namespace {

const std::string kMenuTitle = " DOS/Disk Utility  Menu";
// The order must match MenuResult, whose numbers count from 1: the third item, DiskCopy, is result
// 3. An item moved here without its number there would start the wrong utility.
const std::vector<std::string> kMenuItems = {
    " Format Diskettes...... ", " File Maintenance...... ", " DOS DiskCopy.......... ",
    " Create Directory...... ", " Locate A File(s)...... ", " Update Directory Tree. ",
};
constexpr int kFirstItemRow = 5;
constexpr int kPointerColumn = 27;
constexpr char kChosenMark = '\x10';

enum MenuResult : int {
  kQuit = 0,
  kFormatDiskettes = 1,
  kFileMaintenance = 2,
  kDiskCopy = 3,
  kCreateDirectory = 4,
  kLocateFiles = 5,
  kUpdateTree = 6,
};

void MarkChosenItem(int row) {
  rt::Locate(row, kPointerColumn);
  rt::Color(ui::ValueColor, ui::kBlack);
  rt::Print(std::string(1, kChosenMark));
}

// The file finder, a sibling program of the suite; its outcome is not looked at.
void LocateFiles() { rt::RunCommand("TORMELIK " + std::string(ui::LaunchTag)); }

// Runs the utility of a menu result. False when the module is to end.
bool Dispatch(int result) {
  switch (result) {
    case kQuit:
      rt::CloseAllText();
      return false;
    case kFormatDiskettes:
      diskutil::FormatDiskettes();
      return true;
    case kDiskCopy:
      diskutil::CopyDiskette();
      return true;
    case kLocateFiles:
      LocateFiles();
      return true;
    case kFileMaintenance:
      FileMaintenance();
      return true;
    case kCreateDirectory:
      tree::CreateDirectoryItem();
      return true;
    case kUpdateTree:
      tree::UpdateDirectoryTree();
      return true;
    default:
      // Results from clicks outside the items: the next pass.
      return true;
  }
}

}  // namespace

void MainMenuLoop() {
  for (;;) {
    ui::DrawBackdrop();
    // One variable serves both ways: it goes in as the number of items, 6, and comes back as the
    // result that Dispatch takes. The row likewise returns as the one to mark, so both are set
    // afresh on each pass.
    int count = static_cast<int>(kMenuItems.size());
    int row = kFirstItemRow;
    ui::ChooseFromMenu(kMenuItems, kMenuTitle, count, row, kPointerColumn);
    MarkChosenItem(row);
    if (!Dispatch(count)) return;
  }
}

}  // namespace shell
