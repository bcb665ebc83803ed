/*
 * Draws a first screen, runs the given line with RunCommandLine, then adds the exit status and
 * waits for a key. Both screens are drawn in the shared video memory and sent out by
 * PresentScreen, so HostMain installs the back end before calling this.
 */
#include "platform/host/InterpreterCheck.h"

#include <string_view>

#include "platform/pc/Backend.h"
#include "platform/interp/CommandInterpreter.h"
#include "platform/pc/KeyboardBuffer.h"
#include "platform/pc/VideoMemory.h"

namespace platform {

namespace {

constexpr std::uint8_t kScreenAttr = 0x1F;  // bright white on blue
constexpr std::uint8_t kTitleAttr = 0x1E;   // yellow on blue
constexpr int kTitleRow = 1;
constexpr int kLineRow = 3;
constexpr int kOutputRow = 5;
constexpr int kStatusRow = 22;
constexpr int kPromptRow = 24;
constexpr std::string_view kTitle = "dosutil interpreter check";
constexpr std::string_view kRunning = "Running: ";
constexpr std::string_view kStatus = "Exit status: ";
constexpr std::string_view kPrompt = "Press any key to end.";

// Covers the whole row: text past the last column is cut and the rest is blanked, so the
// 25-character title leaves columns 26 to 80 blank.
void Write(int row, std::string_view text, std::uint8_t attr) {
  int col = 1;
  for (const char c : text) {
    if (col > kScreenCols) break;
    Video().Put(row, col++, {static_cast<std::uint8_t>(c), attr});
  }
  for (; col <= kScreenCols; ++col) Video().Put(row, col, {' ', attr});
}

void ShowBefore(const std::string& line) {
  Video().Fill({' ', kScreenAttr});
  Write(kTitleRow, kTitle, kTitleAttr);
  Write(kLineRow, std::string(kRunning) + line, kScreenAttr);
  Video().cursor().row = kOutputRow;
  Video().cursor().col = 1;
  PresentScreen();
}

// Without a Fill here, rows other than these three keep what they held after the command.
void ShowAfter(int status) {
  Write(kTitleRow, kTitle, kTitleAttr);
  Write(kStatusRow, std::string(kStatus) + std::to_string(status), kScreenAttr);
  Write(kPromptRow, kPrompt, kTitleAttr);
  PresentScreen();
}

}  // namespace

int RunInterpreterCheck(const std::string& line) {
  ShowBefore(line);
  const int status = RunCommandLine(line);
  ShowAfter(status);
  keyboard::Wait();
  // The command's own status is only shown, not returned.
  return 0;
}

}  // namespace platform
