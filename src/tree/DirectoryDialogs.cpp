/*
 * Asks for a directory to make or remove, and touches the disk only after a Yes. The browser's
 * create dialog and the menu item share the same steps: a helper takes the name and completes the
 * path with a backslash, another shows the result, and YesNoQuestion gets the answer. The menu
 * item differs in that its drive menu has loaded the tree tables, so once a drive is chosen its
 * later exits clear them.
 */
#include "tree/DirectoryDialogs.h"

#include "rt/Console.h"
#include "rt/Files.h"
#include "rt/Keyboard.h"
#include "rt/TextFiles.h"
#include "tree/DriveMenu.h"
#include "tree/ShortenedPath.h"
#include "tree/TreeFiles.h"
#include "tree/TreeTables.h"
#include "ui/ColorScheme.h"
#include "ui/DriveChecks.h"
#include "ui/EntryField.h"
#include "ui/Frames.h"
#include "ui/Mouse.h"
#include "ui/YesNo.h"

namespace tree {

namespace {

constexpr int kNameLength = 8;
constexpr int kPathRow = 16;
constexpr int kNewDirectoryRow = 19;
constexpr int kQuestionRow = 21;
// Room for the path in the path box (columns 18-79) and, beside the name's entry field,
// up to column 71; for the new directory's path on row 19 (columns 18-79).
constexpr int kPathBoxColumn = 18;
constexpr std::size_t kPathBoxWidth = 62;
// 79 - 8 - 18 + 1 = 54 characters, so the entry field starts at column 72 at the latest and its 8
// places end at column 79, inside the frame.
constexpr std::size_t kPathBeforeFieldWidth = 79 - kNameLength - kPathBoxColumn + 1;
constexpr std::size_t kNewDirectoryWidth = 62;

void DrawPathBox(const std::string& path) {
  rt::Color(ui::FrameColor, ui::kBlack);
  ui::DrawDoubleFrame(15, 17, 1, 80);
  rt::Locate(kPathRow, 4);
  rt::Color(ui::kWhite, ui::kBlack);
  rt::Print("Directory of: ");
  rt::Color(ui::TitleColor, ui::kBlack);
  rt::Print(path.size() > kPathBoxWidth ? MiddleShortened(path, kPathBoxWidth) : path);
}

// The screen that asks for a new directory's name under path (a backslash appended when it
// has none); the name typed, empty when the user gave up.
std::string AskNewDirectoryName(std::string& path) {
  rt::Cls();
  rt::Locate(13, 10);
  rt::Color(ui::PromptColor, ui::kBlack);
  rt::Print("Enter name of new directory (8 characters or less)");
  // The backslash stays in the caller's string, and the callers rely on it when they join path +
  // name: C:\DOS becomes C:\DOS\, and UTIL then gives C:\DOS\UTIL.
  if (path.empty() || path.back() != '\\') path += '\\';
  const std::string shown = MiddleShortened(path, kPathBeforeFieldWidth);
  DrawPathBox(shown);
  std::string name;
  const int column = static_cast<int>(shown.size()) + kPathBoxColumn;
  ui::EntryField(name, column, kNameLength);
  return name;
}

void ShowNewDirectory(const std::string& directory) {
  rt::Locate(kNewDirectoryRow, 3);
  rt::Color(ui::kWhite, ui::kBlack);
  rt::Print("New Directory: ");
  rt::Color(ui::PromptColor, ui::kBlack);
  rt::PrintLine(MiddleShortened(directory, kNewDirectoryWidth));
}

}  // namespace

char YesNoQuestion(const std::string& word, int row, int column) {
  rt::Locate(row, column);
  rt::Color(ui::kWhite, ui::kBlack);
  rt::Print(word);
  ui::PrintYesNo();
  rt::Print(") ? ");
  ui::ShowPointerAfterRelease();
  // "Continue " at column 28 fills columns 28 to 36, the parenthesis takes 37, and the clickable
  // "Y" is at 28 + 9 + 1 = 38.
  const int yesColumn = column + static_cast<int>(word.size()) + 1;
  const char answer = ui::PollYesNo(ui::YesNoSpots{yesColumn, row}, false) ? 'Y' : 'N';
  rt::Color(ui::kWhite, ui::kBlack);
  return answer;
}

void CreateDirectoryDialog(std::string& path, int& cancelled) {
  const std::string name = AskNewDirectoryName(path);
  if (name.empty()) {
    cancelled = 1;
    rt::Color(ui::kWhite, ui::kBlack);
    rt::CloseAllText();
    return;
  }
  const std::string directory = path + name;
  ShowNewDirectory(directory);
  if (YesNoQuestion("Continue ", kQuestionRow, 28) == 'N') {
    cancelled = 1;
    rt::CloseAllText();
    return;
  }
  rt::PrintLine("   Working.  Please Wait !!");
  ui::MouseHide();
  rt::MakeDir(directory);
}

void RemoveDirectoryDialog(const std::string& path, int& cancelled) {
  if (path.size() < 4) {
    cancelled = 1;
    return;
  }
  rt::Cls();
  DrawPathBox(path);
  if (YesNoQuestion("Delete ", kQuestionRow, 30) == 'N') {
    cancelled = 1;
    rt::CloseAllText();
    return;
  }
  rt::PrintLine("   Working.  Please Wait !!");
  ui::MouseHide();
  rt::RemoveDir(path);
}

void CreateDirectoryItem() {
  ui::OpStatus = ui::OpState::kGuarded;
  DrawDriveChoiceBox("Choose Drive to", "Create Directory");

  std::string drive;
  DriveMenu(drive, TreeEnd);
  // After Abort the drive menu returns with drive still filled, so testing for an empty drive
  // alone would carry on with one that was not ready.
  if (ui::OpStatus == ui::OpState::kAborted || drive.empty()) return;

  std::string path = drive + "\\";
  rt::ViewReset();
  const std::string name = AskNewDirectoryName(path);
  if (name.empty()) {
    rt::Color(ui::kWhite, ui::kBlack);
    rt::CloseAllText();
    ClearTreeTables();
    return;
  }
  const std::string directory = path + name;
  ShowNewDirectory(directory);
  const char answer = YesNoQuestion("Continue ", kQuestionRow, 28);
  rt::PrintLine("     Working.  Please Wait !!");
  ui::MouseHide();
  if (answer == 'N') {
    rt::CloseAllText();
    ClearTreeTables();
    return;
  }
  rt::MakeDir(directory);
  // For C: this also rewrites the tree files, which outlast the clearing of the tables below.
  ReloadTree(directory, drive, TreeEnd);
  rt::Color(ui::kWhite, ui::kBlack);
  ClearTreeTables();
  rt::ViewReset();
  rt::Cls();
}

}  // namespace tree
