/*
 * Runs two interactive checks on a drive, each looping until the drive answers or the user aborts.
 * CheckDrive changes directory and learns the user's answer from OpStatus through Guarded, while
 * TestDriveReady probes the drive and polls the keyboard itself. Both set abortFlag only on Abort,
 * so callers must clear it beforehand.
 */
#include "ui/DriveChecks.h"

#include "dos/DriveServices.h"
#include "rt/Console.h"
#include "rt/Files.h"
#include "rt/Keyboard.h"
#include "ui/AlertBox.h"
#include "ui/ColorScheme.h"
#include "ui/Configuration.h"

namespace ui {

namespace {

constexpr int kCheckingRow = 15, kCheckingCol = 20;

void PrintChecking() {
  rt::Locate(kCheckingRow, kCheckingCol);
  rt::Color(TitleColor, kBlack);
  rt::PrintLine("   Checking Drive(s).  Please Wait !!   ");
}

// Polls the keyboard until "A" or "R" (either case) comes; other keys are dropped.
char PollAbortRetry() {
  for (;;) {
    if (const char answer = AbortRetryAnswer(rt::Inkey())) return answer;
  }
}

}  // namespace

void CheckDrive(std::string& path, int& abortFlag) {
  for (;;) {
    PrintChecking();
    const OpState answer = Guarded([&] { rt::ChangeDir(path.substr(0, 3)); });
    if (answer == OpState::kAborted) {
      rt::Color(kWhite, kBlack);
      abortFlag = 1;
      return;
    }
    // kGuarded also ends the loop, so a failure that brought no Abort or Retry counts as done.
    if (answer != OpState::kRetrying) break;
  }
  rt::ChangeDir(HomePath);
}

void TestDriveReady(std::string& path, int& abortFlag) {
  rt::PrintLine("Read/Write Testing Drive.");
  if (path.empty() || path.back() != '\\') path += '\\';
  // The probe drops the final backslash that path keeps: "A:\" is probed as "A:".
  const std::string probe = path.substr(0, path.size() - 1);
  for (;;) {
    if (dos::DriveReadable(probe)) {
      rt::Cls();
      return;
    }
    DrawAlertFrame();
    PrintAbortRetryLine(DriveAlert::kNotReady);
    if (PollAbortRetry() == 'A') {
      abortFlag = 1;
      return;
    }
  }
}

}  // namespace ui
