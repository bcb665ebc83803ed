/*
 * Runs the drive check and prints the waiting line, which is skipped when the check sets the abort
 * flag to 1.
 */
#include "files/CommandTarget.h"

#include "rt/Console.h"
#include "ui/ColorScheme.h"
#include "ui/DriveChecks.h"

namespace files {

bool CheckDriveThenShowWorking(std::string& prefix) {
  int abortFlag = 0;
  ui::CheckDrive(prefix, abortFlag);
  if (abortFlag == 1) return false;
  rt::Locate(15, 20);
  rt::Color(ui::TitleColor, ui::kBlack);
  rt::PrintLine("      Working.     Please Wait !!       ");
  return true;
}

}  // namespace files
