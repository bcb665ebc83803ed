// View and Edit: the marked file (for Edit, the directory when nothing is marked) handed
// to the suite's viewer POVILARN or word processor KALDUMER through the command
// interpreter.

#include <string>

#include "files/CommandTarget.h"
#include "files/FileCommands.h"
#include "rt/Console.h"
#include "rt/Files.h"
#include "rt/Process.h"
#include "ui/ColorScheme.h"
#include "ui/Configuration.h"
#include "ui/DriveChecks.h"

namespace files {

namespace {

using ui::kBlack;
using ui::kWhite;


// The check of Edit: CheckDrive's steps with its own text and no abort flag. False when
// the user answered Abort.
bool CheckDriveForEdit(const std::string& prefix) {
  for (;;) {
    rt::Locate(15, 20);
    rt::Color(ui::TitleColor, kBlack);
    rt::PrintLine("    Checking Drive.   Please Wait !!    ");
    const ui::OpState answer = ui::Guarded([&] { rt::ChangeDir(prefix.substr(0, 3)); });
    if (answer == ui::OpState::kAborted) return false;
    if (answer != ui::OpState::kRetrying) break;
  }
  rt::ChangeDir(ui::HomePath);
  rt::Cls();
  return true;
}

}  // namespace

void View(const std::vector<std::string>& FileMarks, const std::vector<std::string>& FileNames, const int& FileCount,
          std::string& ListDir) {
  std::string prefix = DirectoryPrefix(ListDir);
  const std::string* name = FirstMarkedName(FileMarks, FileNames, FileCount);
  if (!name) {
    rt::Color(kWhite, kBlack);
    rt::Cls();
    return;
  }
  int abortFlag = 0;
  ui::CheckDrive(prefix, abortFlag);
  if (abortFlag == 1) {
    rt::Cls();
    return;
  }
  rt::RunUserCommand("POVILARN " + prefix + *name, false);
  rt::Color(kWhite, kBlack);
  rt::Cls();
}

void Edit(const std::vector<std::string>& FileMarks, const std::vector<std::string>& FileNames, const int& FileCount,
          std::string& ListDir) {
  const std::string prefix = ListDir.size() > 3 ? ListDir + "\\" : ListDir;
  if (!CheckDriveForEdit(prefix)) {
    rt::Cls();
    return;
  }
  const std::string* name = FirstMarkedName(FileMarks, FileNames, FileCount);
  const std::string argument = name ? prefix + *name : prefix;
  rt::Cls();
  rt::RunUserCommand("KALDUMER " + argument, false);
  rt::Color(kWhite, kBlack);
  rt::ViewReset();
  rt::Cls();
}

}  // namespace files
