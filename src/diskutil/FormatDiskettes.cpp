/*
 * Leads the user through menus for kind, drive and capacity, and runs the command line put
 * together from the answers. Each step either hands on a value or sends FormatDiskettes round its
 * loop again, where the backdrop is redrawn and the earlier answers are dropped. The drive step
 * reports through DriveStep which of these applies, since a drive typed by hand can also end the
 * command.
 */
#include "diskutil/FormatDiskettes.h"

#include <vector>

#include "dos/DriveServices.h"
#include "rt/Console.h"
#include "rt/Process.h"
#include "ui/Backdrop.h"
#include "ui/ColorScheme.h"
#include "ui/EntryField.h"
#include "ui/Menu.h"

namespace diskutil {

namespace {

constexpr char kChosenMark = '\x10';

struct MenuPlace {
  int firstRow;
  int column;
};

const std::string kKindTitle = "Disk Format Menu";
const std::vector<std::string> kKindItems = {" Standard Non Systems Disk ", " Create a DOS Systems Disk "};
constexpr MenuPlace kKindMenu{5, 26};
enum Kind : int { kStandard = 1, kSystem = 2 };

const std::string kDriveTitle = " Drive Menu";
const std::vector<std::string> kDriveItems = {" A: Drive ", " B: Drive ", " Other:   "};
constexpr MenuPlace kDriveMenu{10, 34};
enum DriveItem : int { kDriveA = 1, kDriveB = 2, kOtherDrive = 3 };
// Row 12 is the third item of the drive menu, which starts at row 10, so the letter is typed on
// the Other line itself.
constexpr int kOtherRow = 12, kOtherColumn = 43, kOtherLength = 1;
const std::string kHardDisk = "C:";

const std::string kCapacityTitle = "  Format Capacity";
const std::vector<std::string> kCapacityItems = {
    " Format To Standard Capacity For This Drive ",
    " 360 Kb Format On A 1.2 Meg 5 1/4 in. Drive ",
    " 720 Kb Format On A 1.5 Meg 3 1/2 in. Drive ",
};
constexpr MenuPlace kCapacityMenu{16, 17};

// Switches by capacity (1-3); a system disk adds "/S".
const std::vector<std::string> kCapacitySwitches = {"", "/4", "/N:9/T:80"};
const std::string kSystemSwitch = "/S";
const std::string kCommand = "FORMAT ";

// Shows a menu; answers the choice and leaves the row the chooser reports in row.
int Choose(const std::vector<std::string>& items, const std::string& title, const MenuPlace& place, int& row) {
  // The chooser takes the item count and the first row in these two variables and leaves the
  // choice and its row in them, so both are set afresh for each call.
  int count = static_cast<int>(items.size());
  row = place.firstRow;
  ui::ChooseFromMenu(items, title, count, row, place.column);
  return count;
}

void MarkChosen(int row, int column) {
  rt::Locate(row, column);
  rt::Color(ui::ValueColor, ui::kBlack);
  rt::Print(std::string(1, kChosenMark));
}

// What the drive step decided.
enum class DriveStep { kChosen, kStartAgain, kEndCommand };

// The letter typed under Other; kEndCommand for anything but a letter.
DriveStep TypeOtherDrive(std::string& drive) {
  std::string letter;
  rt::Locate(kOtherRow, kOtherColumn);
  ui::EntryField(letter, kOtherColumn, kOtherLength);
  if (letter.empty() || letter[0] < 'A' || letter[0] > 'Z') {
    rt::Color(ui::kWhite, ui::kBlack);
    return DriveStep::kEndCommand;
  }
  drive = letter.substr(0, 1) + ":";
  // C: is turned away before the drive is looked up. DriveExists answers -1 or 0, so the negation
  // holds only for 0.
  if (drive == kHardDisk || !dos::DriveExists(drive)) return DriveStep::kStartAgain;
  return DriveStep::kChosen;
}

DriveStep ChooseDrive(std::string& drive) {
  int row = 0;
  const int choice = Choose(kDriveItems, kDriveTitle, kDriveMenu, row);
  // Marked before the switch, so the pointer already stands at Other while its letter is typed.
  MarkChosen(row, kDriveMenu.column);
  switch (choice) {
    case kDriveA:
      drive = "A:";
      return DriveStep::kChosen;
    case kDriveB:
      drive = "B:";
      return DriveStep::kChosen;
    case kOtherDrive:
      return TypeOtherDrive(drive);
    default:
      return DriveStep::kStartAgain;
  }
}

// 1-3, or 0 for Esc; other results show the menu again.
int ChooseCapacity() {
  for (;;) {
    int row = 0;
    const int choice = Choose(kCapacityItems, kCapacityTitle, kCapacityMenu, row);
    // 0 passes through as Esc; a negative result or one above 3 goes round again.
    if (choice >= 0 && choice <= static_cast<int>(kCapacityItems.size())) return choice;
  }
}

}  // namespace

std::string FormatCommandLine(int kind, const std::string& drive, int capacity) {
  std::string line = kCommand + drive;
  // A capacity outside 1 to 3 adds no switch. Kind 2, drive A: and capacity 3 give "FORMAT
  // A:/N:9/T:80/S"; kind 1, drive B: and capacity 1 give "FORMAT B:".
  if (capacity >= 1 && capacity <= static_cast<int>(kCapacitySwitches.size()))
    line += kCapacitySwitches[static_cast<std::size_t>(capacity - 1)];
  if (kind == kSystem) line += kSystemSwitch;
  return line;
}

void FormatDiskettes() {
  for (;;) {
    ui::DrawBackdrop();
    int row = 0;
    const int kind = Choose(kKindItems, kKindTitle, kKindMenu, row);
    if (kind != kStandard && kind != kSystem) return;
    MarkChosen(row, kKindMenu.column);
    // Declared inside the loop, so a letter refused in one pass is gone in the next.
    std::string drive;
    const DriveStep step = ChooseDrive(drive);
    if (step == DriveStep::kEndCommand) return;
    if (step == DriveStep::kStartAgain) continue;
    const int capacity = ChooseCapacity();
    if (capacity == 0) continue;
    rt::Cls();
    rt::RunCommand(FormatCommandLine(kind, drive, capacity));
    return;
  }
}

}  // namespace diskutil
