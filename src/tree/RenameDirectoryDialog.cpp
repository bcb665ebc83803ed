/*
 * Renames a directory from a name typed into a field behind its parent's path. Up to the
 * confirmation only the screen changes, so giving up needs no undoing. After it the parent is made
 * current, the rename works on bare names there, and the drive and directory noted at the start
 * are put back.
 */
#include "tree/RenameDirectoryDialog.h"

#include <cstdint>

#include "dos/CurrentDirectory.h"
#include "dos/DriveServices.h"
#include "dos/FieldEditor.h"
#include "dos/FindLast.h"
#include "dos/RenameDirectory.h"
#include "dos/ServiceErrorState.h"
#include "rt/Console.h"
#include "rt/Files.h"
#include "rt/Format.h"
#include "rt/Keyboard.h"
#include "rt/Process.h"
#include "tree/DirectoryDialogs.h"
#include "tree/ShortenedPath.h"
#include "ui/ColorScheme.h"
#include "ui/Frames.h"
#include "ui/Mouse.h"

namespace tree {

namespace {

constexpr int kNameWidth = 8;
constexpr std::uint8_t kFieldAttribute = 112;  // black on white
constexpr int kEsc = 27;
// Paths after the labels (from column 24) end by column 79; the new name's field too.
constexpr int kAfterLabelColumn = 24;
constexpr std::size_t kAfterLabelWidth = 56;
// 56 - 8 = 48 characters, so the field starts at column 72 at the latest and ends at column 79.
constexpr std::size_t kParentBeforeFieldWidth = kAfterLabelWidth - kNameWidth;

// Leaves the cursor right after text, where the dialog then prints the blank name field. Nothing
// is shortened here, so text must already fit.
void DrawNameBox(int top, const std::string& label, const std::string& text) {
  rt::Color(ui::FrameColor, ui::kBlack);
  ui::DrawDoubleFrame(top, top + 2, 1, 80);
  rt::Locate(top + 1, 4);
  rt::Color(ui::kWhite, ui::kBlack);
  rt::Print(label);
  rt::Color(ui::TitleColor, ui::kBlack);
  rt::Print(text);
}

// Blanks inside the text stay: " MY DIR " becomes "MY DIR". All blanks give an empty string, which
// the dialog takes as giving up.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The two command lines that make the parent the current directory of the current drive.
void EnterParent(const std::string& parent) {
  // For C:\DOS the lines are "C:" and "CD\DOS"; for the bare "C:" of a first-level directory they
  // are "C:" and "CD\".
  rt::RunCommand(parent.substr(0, 2));
  rt::RunCommand(parent.size() <= 2 ? std::string("CD\\") : "CD\\" + parent.substr(3));
}

}  // namespace

void RenameDirectoryDialog(const std::string& path, int& cancelled) {
  if (path.size() < 4) {
    cancelled = 1;
    return;
  }
  // Noted before EnterParent changes the current directory, since it could not be found out
  // afterwards.
  const std::string homeDrive(1, static_cast<char>(dos::CurrentDriveLetter()));
  const std::string homeDirectory = dos::CurrentDirectory(homeDrive);

  rt::Cls();
  rt::Locate(8, 15);
  rt::PrintLine("Enter a new directory name.       Press ESC to Abort.");
  DrawNameBox(14, "Old Directory Name: ", MiddleShortened(path, kAfterLabelWidth));

  // The position counts from 1: in C:\DOS\UTIL it is 7, so the parent is the first 6 characters,
  // C:\DOS, and the old name starts at offset 7, UTIL.
  const int lastBackslash = dos::FindLast(-1, path, "\\");
  const std::string parent = path.substr(0, static_cast<std::size_t>(lastBackslash - 1));
  const std::string oldName = path.substr(static_cast<std::size_t>(lastBackslash));
  const std::string shownParent = MiddleShortened(parent + "\\", kParentBeforeFieldWidth);
  DrawNameBox(18, "New Directory Name: ", shownParent);
  rt::Color(ui::kBlack, ui::kWhite);
  rt::PrintLine(std::string(kNameWidth, ' '));

  std::string text(kNameWidth, ' ');
  int length = 0, exitCode = 0;
  dos::FieldEditor(text, length, exitCode, 0, 0, kFieldAttribute, kFieldAttribute, 19,
                   static_cast<int>(shownParent.size()) + kAfterLabelColumn);
  const std::string newName = Trimmed(text);
  if (exitCode == kEsc || newName.empty()) {
    cancelled = 1;
    rt::Color(ui::kWhite, ui::kBlack);
    return;
  }

  rt::Locate(21, 4);
  rt::Color(ui::kWhite, ui::kBlack);
  rt::Print("New Directory Name: ");
  rt::Color(ui::PromptColor, ui::kBlack);
  rt::PrintLine(MiddleShortened(parent + "\\" + newName, kAfterLabelWidth));
  if (YesNoQuestion("Continue ", 23, 28) == 'N') {
    cancelled = 1;
    rt::Color(ui::kWhite, ui::kBlack);
    return;
  }
  rt::PrintLine("   Working.  Please Wait !!");
  ui::MouseHide();

  EnterParent(parent);
  // Both names come without a path, so this depends on EnterParent having made the parent current.
  dos::RenameDirectory(oldName, newName);
  if (dos::DosFailed()) {
    // The error number stays until a key: the tree drawn again afterwards would hide it.
    rt::PrintLine(rt::PlainNumber(static_cast<std::int64_t>(dos::GetDosError())));
    rt::WaitKey();
  }
  // Reached after a failed rename too, so the old place is restored either way.
  dos::SelectDrive(homeDrive);
  if (!homeDirectory.empty()) rt::ChangeDir(homeDirectory);
  rt::Color(ui::kWhite, ui::kBlack);
  cancelled = 0;
}

}  // namespace tree
