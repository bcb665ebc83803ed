#include "shell/ErrorTrap.h"

#include <array>
#include <string>

#include "dos/DriveServices.h"
#include "rt/Console.h"
#include "rt/RunTimeErrors.h"
#include "rt/Files.h"
#include "rt/Keyboard.h"
#include "ui/AlertBox.h"
#include "ui/ColorScheme.h"
#include "ui/Configuration.h"
#include "ui/DriveChecks.h"
#include "ui/Mouse.h"

namespace shell {

namespace {

constexpr int kWindowTop = 23, kWindowBottom = 25;
constexpr int kFirstRow = 23, kFirstCol = 5, kSecondRow = 24;
constexpr int kMessageCol = 20;
constexpr int kPromptRow = 23, kPromptCol = 45;

struct ErrorText {
  int number;
  const char* text;
};
// Printed at column 20 of the current row, tested in this order.
constexpr std::array<ErrorText, 7> kErrorTexts{{
    {rt::kRtPathNotFound, "Path not found."},
    {rt::kRtDiskFull, "Disk full."},
    {rt::kRtFileNotFound, "File not found."},
    {rt::kRtBadFileNameOrNumber, "Bad file name or number."},
    {rt::kRtBadFileName, "Bad file name."},
    {rt::kRtDiskMediaError, "Disk-Media."},
    {rt::kRtPermissionDenied, "Permission denied."},
}};

// Set while the trap changes back to HomePath after Abort/Retry: a failure of that change
// is not reported again (it would ask again, and again, from inside the trap).
bool changingHome = false;

void PrintAlreadyExists() {
  rt::Locate(kFirstRow, kFirstCol);
  rt::PrintLine("Directory or File may already exist");
  rt::Locate(kSecondRow, kFirstCol);
  rt::PrintLine("or Directory may contain files.");
}

void PrintErrorText(int number) {
  for (const ErrorText& entry : kErrorTexts) {
    rt::Locate(rt::CursorRow(), kMessageCol);
    rt::Color(ui::KeyColor, ui::kBlack);
    if (number == entry.number) rt::PrintLine(entry.text);
  }
}

void PrintEnterPrompt() {
  rt::Locate(kPromptRow, kPromptCol);
  rt::Color(ui::kWhite, ui::kBlack);
  rt::Print("Error.  Press <");
  rt::Color(ui::KeyColor, ui::kBlack);
  rt::Print("ENTER");
  rt::Color(ui::kWhite, ui::kBlack);
  rt::PrintLine("> to Continue.");
}

// Waits for "A" or "R", typed or clicked on the box's letter (as the Yes/No questions take
// a click on "Y" or "N"); the line is printed again after any other key, other cells are
// ignored. A button still down when the box comes is not taken for a click.
char PollAbortRetry(ui::DriveAlert alert) {
  ui::PrintAbortRetryLine(alert);
  ui::ShowPointerAfterRelease();
  char answer = 0;
  while (answer == 0) {
    const std::string key = rt::Inkey();
    answer = ui::AbortRetryAnswer(key);
    if (answer == 0 && ui::MousePresent) {
      ui::MouseGetState(ui::MouseX, ui::MouseY, ui::MouseButtons);
      answer = ui::AbortRetryClick(alert, ui::MouseX, ui::MouseY, ui::MouseButtons);
    }
    if (answer == 0 && !key.empty()) ui::PrintAbortRetryLine(alert);
  }
  if (ui::MousePresent) ui::MouseHide();
  return answer;
}

void AskAbortRetry(int number) {
  rt::ViewReset();
  ui::DrawAlertFrame();
  const ui::DriveAlert alert = number == rt::kRtDeviceIoError ? ui::DriveAlert::kReadError : ui::DriveAlert::kNotReady;
  const char answer = PollAbortRetry(alert);
  ui::OpStatus = answer == 'A' ? ui::OpState::kAborted : ui::OpState::kRetrying;
  rt::SetErrorHandler(ErrorTrap);
  changingHome = true;
  rt::ChangeDir(ui::HomePath);
  changingHome = false;
  rt::ViewReset();
}

}  // namespace

void ErrorTrap(int number) {
  if (changingHome) return;
  const dos::DrivesLetGo letGo;  // nothing stays open on a disk while the user is asked
  rt::View(kWindowTop, kWindowBottom);
  rt::Locate(kFirstRow, kFirstCol);
  rt::Color(ui::KeyColor, ui::kBlack);
  if (number == rt::kRtDiskNotReady || number == rt::kRtDeviceIoError) {
    AskAbortRetry(number);
    return;
  }
  if (number == rt::kRtPathFileAccessError) PrintAlreadyExists();
  PrintErrorText(number);
  PrintEnterPrompt();
  rt::WaitKey();
  rt::ViewReset();
}

}  // namespace shell
