#include "tree/TreeFiles.h"

#include "rt/Console.h"
#include "rt/Files.h"
#include "rt/Process.h"
#include "rt/TextFiles.h"
#include "tree/TreeLine.h"
#include "tree/TreeTables.h"
#include "ui/ColorScheme.h"
#include "ui/Configuration.h"
#include "ui/DriveChecks.h"

namespace tree {

namespace {

constexpr int kListChannel = 1;
constexpr int kDisplayChannel = 2;
const std::string kCDrive = "C:";
const std::string kScanner = "BRISANOT ";


// Whether the open file has a further line that is not empty.
bool MoreLines(int channel) {
  std::string line;
  return !rt::AtEnd(channel) && rt::ReadLine(channel, line) && !line.empty();
}

// Reads the paths of an open list file into TreePaths from entry 2 on, drives stripped,
// up to the end, the first empty line, a failed read or the tables' last entry. Answers
// one past the last path.
int ReadListedPaths() {
  int n = kFirstDirectoryEntry;
  while (n <= kLastTreeEntry && !rt::AtEnd(kListChannel)) {
    std::string line;
    if (!rt::ReadLine(kListChannel, line)) break;
    TreePaths[n] = line;
    if (line.empty()) break;
    TreePaths[n] = StripDrive(line);
    ++n;
  }
  if (n > kLastTreeEntry && MoreLines(kListChannel)) TreeCut = true;
  return n;
}

// Reads every line of the open display file into TreeLines from entry 1 on, empty lines
// included, up to the end, a failed read or the tables' last entry. Answers one past the
// last line.
int ReadDrawnLines() {
  int m = kRootEntry;
  while (m <= kLastTreeEntry && !rt::AtEnd(kDisplayChannel)) {
    if (!rt::ReadLine(kDisplayChannel, TreeLines[m])) break;
    ++m;
  }
  if (m > kLastTreeEntry && MoreLines(kDisplayChannel)) TreeCut = true;
  return m;
}

// The drive made ready under OpStatus: false after Abort.
bool DriveReadyForScan(const std::string& drive) {
  for (;;) {
    rt::Cls();
    rt::Color(ui::TitleColor, ui::kBlack);
    rt::PrintLine("Working.  Please Wait !!");
    const ui::OpState answer = ui::Guarded([&] { rt::ChangeDir(drive + "\\"); });
    if (answer == ui::OpState::kAborted) return false;
    if (answer != ui::OpState::kRetrying) return true;
  }
}

}  // namespace

void ConvertTreeList() {
  if (rt::OpenText(kListChannel, kCListFile, rt::FileMode::kInput) &&
      rt::OpenText(kDisplayChannel, kCDisplayFile, rt::FileMode::kOutput) &&
      rt::WriteLine(kDisplayChannel, kRootLine)) {
    while (!rt::AtEnd(kListChannel)) {
      std::string line;
      if (!rt::ReadLine(kListChannel, line) || line.empty()) break;
      if (!rt::WriteLine(kDisplayChannel, DrawTreeLine(StripDrive(line)))) break;
    }
  }
  rt::CloseAllText();
}

void UpdateTreeFiles() {
  rt::Locate(11, 25);
  rt::Print("  Updating Directory Tree File. ");
  rt::Locate(12, 25);
  rt::Print("         Please Wait !!         ");
  rt::RunCommand(kScanner + "C:" + kCListFile);
  ConvertTreeList();
}

void LoadTreeFiles(const std::string& drive, int& treeEnd) {
  TreeCut = false;
  TreePaths[kRootEntry] = drive;
  if (rt::OpenText(kListChannel, kCListFile, rt::FileMode::kInput)) {
    ReadListedPaths();
    rt::CloseText(kListChannel);
  }
  int m = kRootEntry;
  if (rt::OpenText(kDisplayChannel, kCDisplayFile, rt::FileMode::kInput)) {
    m = ReadDrawnLines();
    rt::CloseText(kDisplayChannel);
  }
  const std::string blanks(40, ' ');
  rt::Locate(2, 1);
  rt::Print(blanks);
  rt::Locate(3, 1);
  rt::Print(blanks);
  treeEnd = m;
}

void ScanDriveTree(const std::string& drive, int& treeEnd) {
  if (!DriveReadyForScan(drive)) return;
  TreeCut = false;
  rt::ChangeDir(ui::HomePath);
  rt::Locate(2, 2);
  rt::Print("  Reading Directory ");
  rt::RunCommand(kScanner + drive + kDriveListFile);
  TreePaths[kRootEntry] = drive;
  int n = kFirstDirectoryEntry;
  if (rt::OpenText(kListChannel, kDriveListFile, rt::FileMode::kInput)) {
    n = ReadListedPaths();
    rt::CloseText(kListChannel);
  }
  TreeLines[kRootEntry] = kRootLine;
  for (int i = kFirstDirectoryEntry; i < n; ++i) TreeLines[i] = DrawTreeLine(TreePaths[i]);
  treeEnd = n;
}

void LoadDriveTree(const std::string& drive, int& treeEnd) {
  if (drive == kCDrive) {
    LoadTreeFiles(drive, treeEnd);
  } else {
    ScanDriveTree(drive, treeEnd);
  }
}

void ReloadTree(const std::string& path, const std::string& drive, int& treeEnd) {
  if (path.substr(0, 2) == kCDrive) {
    UpdateTreeFiles();
    LoadTreeFiles(drive, treeEnd);
  } else {
    ScanDriveTree(drive, treeEnd);
  }
}

}  // namespace tree
