#include "shell/FileMaintenance.h"

#include <string>

#include "files/FileListScreen.h"
#include "rt/Console.h"
#include "rt/TextFiles.h"
#include "tree/DriveMenu.h"
#include "tree/TreeBrowser.h"
#include "tree/TreeFiles.h"
#include "tree/TreeTables.h"
#include "ui/Backdrop.h"
#include "ui/ColorScheme.h"
#include "ui/DriveChecks.h"

namespace shell {

namespace {

// Kept for the whole run: the drive last chosen and the directory last returned.
std::string MaintenanceDrive;
std::string MaintenancePath;

void ShowReading() {
  rt::Cls();
  rt::Locate(1, 1);
  rt::Print("Reading File List.   Please Wait !!");
}

// The browser and the file list of the directory chosen there, until the browser is left,
// or until the file list of a drive with nothing to browse (no subdirectories) ends.
void BrowseDrive() {
  for (;;) {
    ShowReading();
    tree::TreeBrowser(MaintenanceDrive, MaintenancePath, tree::TreeEnd);
    if (MaintenancePath.empty()) {
      rt::Color(ui::kWhite, ui::kBlack);
      rt::CloseAllText();
      return;
    }
    // Whether this drive has a tree to go back to is known before the list runs: a copy
    // from the list loads its target drive's tree into the same tables.
    const bool nothingToBrowse = tree::TreeEnd == tree::kFirstDirectoryEntry;
    files::ShowFileList(MaintenancePath);
    if (nothingToBrowse) return;
    tree::ClearTreeTables();
    tree::LoadDriveTree(MaintenanceDrive, tree::TreeEnd);
  }
}

}  // namespace

void FileMaintenance() {
  for (;;) {
    ui::OpStatus = ui::OpState::kGuarded;
    tree::DrawDriveChoiceBox("Choose Drive for", "File Maintenance");
    tree::DriveMenu(MaintenanceDrive, tree::TreeEnd);
    if (ui::OpStatus == ui::OpState::kAborted || MaintenanceDrive.empty()) return;
    BrowseDrive();
    tree::ClearTreeTables();
    ui::DrawBackdrop();
  }
}

}  // namespace shell
