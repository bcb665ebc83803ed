// Rename: the marked file of the list given a new name typed in a field, within its
// directory.

#include <string>

#include "files/CommandTarget.h"
#include "files/FileCommands.h"
#include "rt/Console.h"
#include "rt/Files.h"
#include "ui/ColorScheme.h"
#include "ui/EntryField.h"
#include "ui/Frames.h"

namespace files {

namespace {

using ui::kBlack;
using ui::kWhite;

// The columns depend on each other: "New Name: " is ten characters, so a label at 40 puts the
// field at 50. An old name of 12 characters ends at column 36, short of that label.
constexpr int kNameRow = 12, kOldNameCol = 15, kNewNameLabelCol = 40, kNewNameCol = 50, kNewNameLength = 12;

}  // namespace

// Acts on the one name FirstMarkedName returns; further marks have no effect. FileNames is not
// changed here: the file list reads the directory again afterwards.
void Rename(const std::vector<std::string>& FileMarks, const std::vector<std::string>& FileNames, const int& FileCount,
            std::string& ListDir) {
  std::string prefix = DirectoryPrefix(ListDir);
  const std::string* marked = FirstMarkedName(FileMarks, FileNames, FileCount);
  if (!marked) {
    rt::Color(kWhite, kBlack);
    return;
  }
  const std::string& oldName = *marked;
  rt::Color(ui::FrameColor, kBlack);
  ui::DrawDoubleFrame(10, 16, 10, 70);
  rt::Locate(14, 13);
  rt::Color(ui::TitleColor, kBlack);
  rt::PrintLine("Enter new name or press enter without editing to abort.");
  rt::Color(kWhite, kBlack);
  rt::Locate(kNameRow, kOldNameCol);
  rt::Print("Old Name: ");
  rt::Color(ui::ValueColor, kBlack);
  rt::Print(oldName);
  rt::Tab(kNewNameLabelCol);
  rt::Print("New Name: ");
  std::string newName;
  ui::EntryField(newName, kNewNameCol, kNewNameLength);
  // An empty field aborts before the drive is checked.
  if (newName.empty()) {
    rt::Color(kWhite, kBlack);
    return;
  }
  if (!CheckDriveThenShowWorking(prefix)) return;
  // Both names get the same prefix, so a plain name stays in the listed directory.
  rt::RenameEntry(prefix + oldName, prefix + newName);
}

}  // namespace files
